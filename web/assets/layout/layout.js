// The layout editor page: one box per overlay on the 2 % grid, dragged by its
// top-left corner, with Save, Save as, Done and Cancel. The control panel hands
// the boxes over (event and page global) and hears the result by event; every
// text from outside is set as text.
import { LAYOUT_EDITOR_CLOSE } from '../api/commands.js';
import { invoke } from '../api/core.js';
import { followDrawnArea } from '../api/drawnArea.js';
import { emit, listen } from '../api/event.js';
import { LAYOUT_CANCEL, LAYOUT_COMMIT, LAYOUT_EDIT } from '../api/events.js';
import { EDITOR_BOXES, LAYOUT_KINDS, LAYOUT_LABELS, snapPct } from '../shared/overlayLayout.js';

const NAME_MAX = 40;
const $ = (id) => document.getElementById(id);

// Shown only when no payload arrives.
const slots = {
  hud: { xPct: 78, yPct: 28 },
  crafting: { xPct: 22, yPct: 12 },
  tracker: { xPct: 78, yPct: 62 },
  minimap: { xPct: 2, yPct: 58 },
};
const enabled = { hud: true, crafting: true, tracker: true, minimap: true };

const isObject = (v) => v !== null && typeof v === 'object';

// A slot from a payload counts only with two finite numbers; anything else leaves
// the box where it was.
function payloadSlot(value) {
  if (!isObject(value) || !Number.isFinite(value.xPct) || !Number.isFinite(value.yPct)) return null;
  return { xPct: value.xPct, yPct: value.yPct };
}

function placeCard(card, slot) {
  card.style.left = `${slot.xPct}%`;
  card.style.top = `${slot.yPct}%`;
}

function bindCardDrag(card, kind) {
  let start = null;
  card.addEventListener('pointerdown', (e) => {
    if (e.button !== 0) return;
    e.preventDefault();
    card.setPointerCapture(e.pointerId);
    card.classList.add('dragging');
    start = { x: e.clientX, y: e.clientY, slot: { ...slots[kind] } };
  });
  card.addEventListener('pointermove', (e) => {
    if (!start || !card.classList.contains('dragging')) return;
    const dx = ((e.clientX - start.x) / (window.innerWidth || 1)) * 100;
    const dy = ((e.clientY - start.y) / (window.innerHeight || 1)) * 100;
    slots[kind] = { xPct: snapPct(start.slot.xPct + dx), yPct: snapPct(start.slot.yPct + dy) };
    placeCard(card, slots[kind]);
  });
  const end = () => {
    card.classList.remove('dragging');
    start = null;
  };
  card.addEventListener('pointerup', end);
  card.addEventListener('pointercancel', end);
}

function renderCards() {
  const cards = LAYOUT_KINDS.map((kind) => {
    const card = document.createElement('div');
    card.className = enabled[kind] === false ? 'card dim' : 'card';
    card.dataset.slot = kind;
    const heading = document.createElement('h3');
    heading.textContent = LAYOUT_LABELS[kind];
    const hint = document.createElement('p');
    hint.textContent = 'Drag — top-left of overlay';
    card.append(heading, hint);
    placeCard(card, slots[kind]);
    card.style.width = `${EDITOR_BOXES[kind].wPct}%`;
    card.style.height = `${EDITOR_BOXES[kind].hPct}%`;
    bindCardDrag(card, kind);
    return card;
  });
  $('cards').replaceChildren(...cards);
}

function applyLayoutEdit(payload) {
  const p = isObject(payload) ? payload : {};
  if (typeof p.profileName === 'string' && p.profileName !== '') $('profileName').textContent = p.profileName;
  if (isObject(p.slots)) {
    for (const kind of LAYOUT_KINDS) {
      const slot = payloadSlot(p.slots[kind]);
      if (slot) slots[kind] = slot;
    }
  }
  if (isObject(p.enabled)) {
    for (const kind of LAYOUT_KINDS) if (kind in p.enabled) enabled[kind] = p.enabled[kind];
  }
  renderCards();
}

async function closeEditor() {
  try {
    await invoke(LAYOUT_EDITOR_CLOSE);
  } catch {
    // The window stays; the user can end the edit again.
  }
}

// The event goes out before the window is closed, so the control panel hears it.
async function endEdit(event, payload) {
  try {
    await emit(event, payload);
  } catch {
    // Closed all the same: the control panel keeps what it had.
  }
  await closeEditor();
}

function commitLayout(name) {
  const edited = {};
  for (const kind of LAYOUT_KINDS) edited[kind] = { ...slots[kind] };
  return endEdit(LAYOUT_COMMIT, { slots: edited, saveAsName: name ?? null });
}

const cancelLayout = () => endEdit(LAYOUT_CANCEL, {});

function saveAs() {
  const answer = window.prompt('Layout name', $('profileName').textContent);
  if (answer === null) return;
  const name = answer.trim();
  if (name === '') return;
  commitLayout(name.slice(0, NAME_MAX));
}

async function start() {
  window.__vdrApplyLayoutEdit = applyLayoutEdit;
  $('btnSave').addEventListener('click', () => commitLayout(null));
  $('btnDone').addEventListener('click', () => commitLayout(null));
  $('btnSaveAs').addEventListener('click', saveAs);
  $('btnCancel').addEventListener('click', cancelLayout);
  window.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') cancelLayout();
  });
  try {
    await listen(LAYOUT_EDIT, (e) => applyLayoutEdit(e.payload ?? {}));
  } catch {
    // Without the listener the page global still brings the payload.
  }
  if (window.__vdrLayoutEditLast) applyLayoutEdit(window.__vdrLayoutEditLast);
  renderCards();
}

start();
followDrawnArea();
