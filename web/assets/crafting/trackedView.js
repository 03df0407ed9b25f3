// The recipe window's tracked cards: one card per tracked recipe with its
// quantity, overlay switch and materials; every edit hands a new whole list to
// the `onChange` option. An edit starts from the list as the page holds it when the
// edit is made (the `currentList` option), which may be newer than the drawing: the
// page draws again only once a save has been answered.
import { DEFAULT_YIELD_PCT } from '../shared/refinery.js';
import { formatCraftTime } from './catalogSearch.js';
import { button, el } from './dom.js';
import { cardKey, drawingContext, drawList } from './drawnList.js';
import {
  cardNow,
  isEditedCard,
  isOnOverlay,
  materialNow,
  matNeedInfo,
  parseHaveRaw,
  patchTrackedMat,
  rescaleTrackedCard,
} from './trackedCards.js';
import { renderTrackerOverlay } from './trackerOverlay.js';
import { isRecord, listOf, textOf } from './values.js';

const MAX_DROPS = 4;

function yieldOf(value) {
  const n = Number(value);
  return Number.isNaN(n) || n === 0 ? DEFAULT_YIELD_PCT : n;
}

// `place` is the card's place in the whole list as drawn.
function replaceCard(list, card, place, edit) {
  return list.map((c, i) => (isEditedCard(c, i, card.trackId, place) ? edit(c) : c));
}

// A field's edit ends when it loses focus or takes Enter. "change" marks that where
// the engine sends it, but WebKitGTK gives only "blur" when the whole window loses
// the focus: both end the edit, which commits once, and only when typed in.
function onEditEnd(field, commit) {
  let edited = false;
  field.addEventListener('input', () => {
    edited = true;
  });
  const end = () => {
    if (!edited) return;
    edited = false;
    commit();
  };
  field.addEventListener('change', end);
  field.addEventListener('blur', end);
  field.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    field.blur();
  });
}

function materialRow(card, place, mat, index, ctx) {
  const info = matNeedInfo(mat, ctx.yieldPct);
  const row = el('div', mat.done === true ? 'tc-mat done' : 'tc-mat');
  const now = () => materialNow(cardNow(ctx.current(), card.trackId, place), index, mat);
  const change = (patch) => ctx.onChange(patchTrackedMat(ctx.current(), card.trackId, now(), patch, place));

  const tick = el('input');
  tick.type = 'checkbox';
  tick.checked = mat.done === true;
  tick.addEventListener('change', () => change({ done: tick.checked }));

  const chip = el('span', 'chip');
  chip.title = `${info.needLine}. ${info.hint}`;
  chip.append(el('span', 'chip-name', textOf(mat.name)), el('span', 'chip-qty', `${info.have} / ${info.need} raw`));

  const obtain = button('ghost small', 'How to obtain', '', () => ctx.onObtain(textOf(mat.name)));

  const raw = el('input', 'raw');
  raw.type = 'text';
  raw.inputMode = 'decimal';
  raw.autocomplete = 'off';
  raw.spellcheck = false;
  raw.placeholder = '0';
  raw.value = typeof mat.haveRaw === 'number' && mat.haveRaw !== 0 ? String(mat.haveRaw) : '';
  onEditEnd(raw, () => {
    const have = parseHaveRaw(raw.value);
    raw.value = have === undefined ? '' : String(have);
    if (have !== now().haveRaw) change({ haveRaw: have });
  });
  const rawLabel = el('label', 'raw-label', 'In inventory (raw)');
  rawLabel.append(raw);

  row.append(tick, chip, obtain, rawLabel, el('span', 'need', info.needLine));
  if (textOf(mat.obtain)) row.append(el('span', 'obtain', mat.obtain));
  return row;
}

function cardHeader(card, place, ctx) {
  const qty = el('input', 'qty');
  qty.type = 'number';
  qty.min = '1';
  qty.max = '99';
  qty.value = String(card.qty ?? '');
  onEditEnd(qty, () => {
    const recipe = listOf(ctx.recipes).find((r) => isRecord(r) && r.id === card.recipeId);
    ctx.onChange(replaceCard(ctx.current(), card, place, (c) => rescaleTrackedCard(c, recipe, qty.value)));
  });
  const shown = isOnOverlay(card);
  const overlay = button(
    shown ? 'overlay on' : 'overlay',
    shown ? 'Hide from overlay' : 'Show on overlay',
    shown ? 'Hide this recipe on the Tracked pin overlay' : 'Show this recipe on the Tracked pin overlay',
    () => ctx.onChange(replaceCard(ctx.current(), card, place, (c) => ({ ...c, overlayVisible: !shown }))),
  );
  const remove = button('danger', 'Remove', '', () =>
    ctx.onChange(ctx.current().filter((c, i) => !isEditedCard(c, i, card.trackId, place))));
  const qtyLabel = el('label', 'qty-label', 'Qty');
  qtyLabel.append(qty);
  const head = el('div', 'tc-head');
  head.append(el('span', 'tc-name', textOf(card.name)), el('span', 'pill', formatCraftTime(card.craftTimeSec)),
    qtyLabel, overlay, remove);
  return head;
}

function cardFooter(card, mats) {
  const foot = el('div', 'tc-foot');
  const missions = Number(card.missions);
  const complete = mats.length > 0 && mats.every((m) => m.done === true);
  foot.append(
    el('span', 'missions', missions ? `${missions} missions` : 'No mission data'),
    el('span', complete ? 'dot ok' : 'dot'),
  );
  return foot;
}

function trackedCard(card, place, ctx) {
  const mats = listOf(card.mats).filter(isRecord);
  const node = el('div', 'tracked-card');
  const rows = el('div', 'tc-mats');
  mats.forEach((mat, index) => rows.append(materialRow(card, place, mat, index, ctx)));
  node.append(cardHeader(card, place, ctx), el('div', 'tc-caption', 'Ingredients (raw inventory)'), rows,
    cardFooter(card, mats));
  const drops = listOf(card.missionNames).filter((n) => typeof n === 'string');
  if (drops.length > 0) node.append(el('div', 'drops', `Drops: ${drops.slice(0, MAX_DROPS).join(' · ')}`));
  return node;
}

// Entries that are not card objects are left out of the drawing and kept in the
// list that an edit hands on. The tracker overlay draws the same list as its
// check-off list (the `trackerOverlay` option).
export function renderTracked(grid, empty, list, options = {}) {
  if (!grid) return;
  if (options.trackerOverlay) {
    renderTrackerOverlay(grid, empty, list, options);
    return;
  }
  const all = listOf(list);
  const cards = all.filter(isRecord);
  if (empty) empty.hidden = cards.length > 0;
  const current = typeof options.currentList === 'function' ? options.currentList : () => list;
  const ctx = drawingContext(grid, {
    current: () => listOf(current()),
    recipes: options.recipes,
    yieldPct: yieldOf(options.yieldPct),
    onChange: typeof options.onChange === 'function' ? options.onChange : () => {},
    onObtain: typeof options.onObtain === 'function' ? options.onObtain : () => {},
  });
  const entries = [];
  all.forEach((card, place) => {
    if (isRecord(card)) entries.push({ key: cardKey(card, place, ctx.yieldPct), draw: () => trackedCard(card, place, ctx) });
  });
  drawList(grid, entries);
}
