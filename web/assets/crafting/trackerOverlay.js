// The tracker overlay's list: the cards shown on the overlay as a check-off list of
// their materials. Every card field comes from the shared list and is set as text.
import { DEFAULT_YIELD_PCT } from '../shared/refinery.js';
import { formatCraftTime } from './catalogSearch.js';
import { cardKey, drawingContext, drawList } from './drawnList.js';
import { cardNow, isOnOverlay, materialNow, matNeedInfo, patchTrackedMat } from './trackedCards.js';
import { isRecord, listOf, textOf } from './values.js';

export const TRACKER_EMPTY_TEXT = 'No recipes on overlay. Add from Crafting, then Show on overlay.';
export const TRACKER_HIDDEN_TEXT = 'Tracked recipes are hidden — Show on overlay from Crafting.';
const TIP_TEXT = 'Click mats to check off. Fraction is inventory / raw needed.';

function el(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function cardTitle(card) {
  const qty = Number(card.qty);
  const name = textOf(card.name);
  return qty > 1 ? `${name} ×${qty}` : name;
}

// A click toggles the material as the page's list holds it then, which a tick whose
// save is still unanswered has already changed.
function materialButton(card, place, mat, index, ctx) {
  const info = matNeedInfo(mat, ctx.yieldPct);
  const done = mat.done === true;
  const button = el('button', done ? 'mat done' : 'mat');
  button.type = 'button';
  button.title = `${info.needLine}. ${info.hint}`;
  const lines = el('span', 'lines');
  lines.append(el('span', 'line', info.line), el('span', 'hint', info.needLine), el('span', 'hint', info.hint));
  button.append(el('span', 'mark', done ? '✓' : ''), lines);
  button.addEventListener('click', () => {
    const list = ctx.current();
    const now = materialNow(cardNow(list, card.trackId, place), index, mat);
    ctx.onChange(patchTrackedMat(list, card.trackId, now, { done: now.done !== true }, place));
  });
  return button;
}

// `place` is the card's place in the whole list.
function trackerEntry(card, place, ctx) {
  const entry = el('div', 'entry');
  const title = el('div', 'entry-title');
  title.append(el('span', 'name', cardTitle(card)), el('span', 'time', formatCraftTime(card.craftTimeSec)));
  entry.append(title, el('div', 'tip', TIP_TEXT));
  const mats = listOf(card.mats).filter(isRecord);
  const items = el('div', 'mats');
  mats.forEach((mat, index) => items.append(materialButton(card, place, mat, index, ctx)));
  entry.append(items);
  if (mats.length > 0 && mats.every((m) => m.done === true)) entry.append(el('div', 'ready', 'Ready to craft'));
  return entry;
}

// options: {yieldPct, onChange(newList), currentList() (the page's list now)}.
export function renderTrackerOverlay(grid, empty, list, options = {}) {
  const cards = listOf(list);
  const shown = cards.filter(isOnOverlay);
  if (shown.length === 0) {
    drawList(grid, []);
    empty.textContent = cards.length > 0 ? TRACKER_HIDDEN_TEXT : TRACKER_EMPTY_TEXT;
    empty.hidden = false;
    return;
  }
  empty.hidden = true;
  const pct = Number(options.yieldPct);
  const ctx = drawingContext(grid, {
    yieldPct: Number.isNaN(pct) || pct === 0 ? DEFAULT_YIELD_PCT : pct,
    onChange: typeof options.onChange === 'function' ? options.onChange : () => {},
    current: () => listOf(typeof options.currentList === 'function' ? options.currentList() : list),
  });
  const entries = [];
  cards.forEach((card, place) => {
    if (isOnOverlay(card)) entries.push({ key: cardKey(card, place, ctx.yieldPct), draw: () => trackerEntry(card, place, ctx) });
  });
  drawList(grid, entries);
}
