// The HUD's crafting tab: the tracked recipes with their quantities, raw needs and
// ticks, and the way into the recipe window. The list is the native copy; every
// edit sends the whole list back and the broadcast redraws every view.
import { CRAFTING_OPEN, CRAFTING_TRACKED_GET, CRAFTING_TRACKED_SET } from '../api/commands.js';
import { CRAFTING_TRACKED_DATA, REFINERY } from '../api/events.js';
import {
  cardNow,
  formatCraftTime as fmtCraftTime,
  isEditedCard,
  loadTracked,
  materialNow,
  patchTrackedMat,
  rawNeedFromRefined,
  serializeTracked,
  trackedSaveFailureText,
} from '../crafting/craftingTrackedUi.js';
import { button, el, showLine } from '../crafting/dom.js';
import { cardKey, drawList } from '../crafting/drawnList.js';
import { isRecord, listOf, textOf } from '../crafting/values.js';
import { $ } from './display.js';
import { hasCommands, ignore, invokeHud, listenHud } from './native.js';

let craftTrackedCards = [];
// The list as the native side last kept it: what an edit that cannot be saved goes
// back to.
let craftSavedCards = [];
let craftYieldPct = 75;

function persistCraftTracked() {
  const list = craftTrackedCards;
  invokeHud(CRAFTING_TRACKED_SET, { json: serializeTracked(list) }).then(
    () => {
      craftSavedCards = list;
      showLine($('craftSaveError'), '');
    },
    (failure) => {
      craftTrackedCards = craftSavedCards;
      showLine($('craftSaveError'), trackedSaveFailureText(failure));
      renderCraftTracked();
    },
  );
}

function setCards(list) {
  craftTrackedCards = list;
  persistCraftTracked();
  renderCraftTracked();
}

// What the user typed is shown as stored; only a number or a text is shown at all.
function haveText(value) {
  return (typeof value === 'number' || typeof value === 'string') && value ? String(value) : '0';
}

// A row drawn for an earlier copy of the list finds its card and material in the list
// as it is now.
function materialRow(card, place, mat, index) {
  const row = el('label', mat.done === true ? 'craft-mat done' : 'craft-mat');
  const tick = el('input');
  tick.type = 'checkbox';
  tick.checked = mat.done === true;
  tick.addEventListener('change', () => {
    const now = materialNow(cardNow(craftTrackedCards, card.trackId, place), index, mat);
    setCards(patchTrackedMat(craftTrackedCards, card.trackId, now, { done: tick.checked }, place));
  });
  const need = rawNeedFromRefined(mat.amount, craftYieldPct);
  row.append(tick, el('span', 'chip', `${textOf(mat.name)}  ${haveText(mat.haveRaw)} / ${need} raw`));
  return row;
}

// `place` is the card's place in the whole list.
function trackedCard(card, place) {
  const node = el('div', 'craft-card');
  const qty = Number(card.qty) || 1;
  let meta = `Qty ${qty} · ${fmtCraftTime(card.craftTimeSec)}`;
  if (card.missions !== undefined && Number(card.missions)) meta += ` · ${card.missions} missions`;
  const shown = card.overlayVisible !== false;
  const overlay = button(
    shown ? 'small overlay-on' : 'small ghost',
    shown ? 'Hide from overlay' : 'Show on overlay',
    shown ? 'Hide this recipe on the Tracked pin overlay' : 'Show this recipe on the Tracked pin overlay',
    () => setCards(craftTrackedCards.map((c, i) => (isEditedCard(c, i, card.trackId, place) ? { ...c, overlayVisible: !shown } : c))),
  );
  const remove = button('small ghost', 'Remove', 'Remove this recipe from tracked', () =>
    setCards(craftTrackedCards.filter((c, i) => !isEditedCard(c, i, card.trackId, place))));
  const actions = el('div', 'craft-actions');
  actions.append(overlay, remove);
  node.append(el('div', 'craft-title', textOf(card.name) || 'Recipe'), el('div', 'craft-meta', meta), actions);
  listOf(card.mats).filter(isRecord).forEach((mat, index) => node.append(materialRow(card, place, mat, index)));
  return node;
}

export function renderCraftTracked() {
  const list = $('craftTrackedList');
  const empty = $('craftTrackedEmpty');
  const clear = $('btnClearCraftTracked');
  if (clear) clear.disabled = craftTrackedCards.length === 0;
  if (!list) return;
  const cards = craftTrackedCards.filter(isRecord);
  if (empty) empty.hidden = cards.length > 0;
  const entries = [];
  craftTrackedCards.forEach((card, place) => {
    if (isRecord(card)) entries.push({ key: cardKey(card, place, craftYieldPct), draw: () => trackedCard(card, place) });
  });
  drawList(list, entries);
}

function takeList(text) {
  craftTrackedCards = loadTracked(typeof text === 'string' && text !== '' ? text : '[]');
  craftSavedCards = craftTrackedCards;
  renderCraftTracked();
}

async function loadCraftTracked() {
  if (!hasCommands()) return;
  try {
    takeList(await invokeHud(CRAFTING_TRACKED_GET));
  } catch {
    // The list stays as it was.
  }
}

export function startCraftingTab() {
  const open = $('btnOpenCrafting');
  // The recipe window may be built by this open, after the last yield was sent: it
  // starts with the yield this tab shows.
  if (open) {
    open.addEventListener('click', () =>
      invokeHud(CRAFTING_OPEN, { status: { visible: true, yieldPct: craftYieldPct } }).catch(ignore));
  }
  const clear = $('btnClearCraftTracked');
  if (clear) clear.addEventListener('click', () => {
    if (craftTrackedCards.length > 0) setCards([]);
  });
  renderCraftTracked();
  loadCraftTracked();
  listenHud(CRAFTING_TRACKED_DATA, (event) => takeList(event ? event.payload : undefined));
  listenHud(REFINERY, (event) => setCraftYield(event && event.payload ? event.payload.yieldPct : undefined));
}

// A yield reaches the raw needs only as a number above 0; the HUD's status carries
// it too, so a HUD page that loads after the last publish starts with it.
export function setCraftYield(value) {
  const pct = Number(value);
  if (!Number.isFinite(pct) || pct <= 0) return;
  craftYieldPct = pct;
  renderCraftTracked();
}
