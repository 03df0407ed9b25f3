// The tracker overlay's list: the cards shown on the overlay as a check-off list of
// their materials. Every card field comes from the shared list and is set as text.
import { DEFAULT_YIELD_PCT } from '../shared/refinery.js';
import { formatCraftTime } from './catalogSearch.js';
import { isOnOverlay, matNeedInfo, patchTrackedMat } from './trackedCards.js';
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

function materialButton(list, card, mat, yieldPct, onChange) {
  const info = matNeedInfo(mat, yieldPct);
  const done = mat.done === true;
  const button = el('button', done ? 'mat done' : 'mat');
  button.type = 'button';
  button.title = `${info.needLine}. ${info.hint}`;
  const lines = el('span', 'lines');
  lines.append(el('span', 'line', info.line), el('span', 'hint', info.needLine), el('span', 'hint', info.hint));
  button.append(el('span', 'mark', done ? '✓' : ''), lines);
  button.addEventListener('click', () => onChange(patchTrackedMat(list, card.trackId, mat, { done: !done })));
  return button;
}

function trackerEntry(list, card, yieldPct, onChange) {
  const entry = el('div', 'entry');
  const title = el('div', 'entry-title');
  title.append(el('span', 'name', cardTitle(card)), el('span', 'time', formatCraftTime(card.craftTimeSec)));
  entry.append(title, el('div', 'tip', TIP_TEXT));
  const mats = listOf(card.mats).filter(isRecord);
  const items = el('div', 'mats');
  for (const mat of mats) items.append(materialButton(list, card, mat, yieldPct, onChange));
  entry.append(items);
  if (mats.length > 0 && mats.every((m) => m.done === true)) entry.append(el('div', 'ready', 'Ready to craft'));
  return entry;
}

// options: {yieldPct, onChange(newList)}.
export function renderTrackerOverlay(grid, empty, list, options = {}) {
  grid.replaceChildren();
  const cards = listOf(list);
  const shown = cards.filter(isOnOverlay);
  if (shown.length === 0) {
    empty.textContent = cards.length > 0 ? TRACKER_HIDDEN_TEXT : TRACKER_EMPTY_TEXT;
    empty.hidden = false;
    return;
  }
  empty.hidden = true;
  const pct = Number(options.yieldPct);
  const yieldPct = Number.isNaN(pct) || pct === 0 ? DEFAULT_YIELD_PCT : pct;
  const onChange = typeof options.onChange === 'function' ? options.onChange : () => {};
  for (const card of shown) grid.append(trackerEntry(cards, card, yieldPct, onChange));
}
