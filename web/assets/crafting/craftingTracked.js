// The tracker overlay page: the tracked cards marked for the overlay, as a check-off
// list over the game in the control panel's text colour and size, at the refinery
// yield. Statuses come from the native publish, the list from the native copy and
// its broadcast; a tick sends the whole list back.
import { CRAFTING_OPEN } from '../api/commands.js';
import { invoke } from '../api/core.js';
import { followDrawnArea } from '../api/drawnArea.js';
import { listen } from '../api/event.js';
import { CRAFTING_TRACKED, CRAFTING_TRACKED_DATA, REFINERY } from '../api/events.js';
import { DEFAULT_YIELD_PCT } from '../shared/refinery.js';
import {
  loadTracked,
  loadTrackedFromNative,
  loadTrackedLocal,
  renderTracked,
  saveTracked,
  trackedSaveFailureText,
} from './craftingTrackedUi.js';
import { showLine } from './dom.js';
import { isRecord, textOf } from './values.js';

const OTHER_TEXT_COLORS = ['black', 'green'];
const DEFAULT_TEXT_SIZE = 1.2;
const MIN_TEXT_SIZE = 0.8;
const MAX_TEXT_SIZE = 1.8;
const MIN_OPACITY = 0.75;

const $ = (id) => document.getElementById(id);
const shell = $('shell');
const grid = $('trackedGrid');
const empty = $('trackedEmpty');
const saveError = $('trackedSaveError');

let tracked = [];
// The list as the native side last kept it: what an edit that cannot be saved goes
// back to.
let saved = [];
// Set once a status or a broadcast has brought the native copy of the list: it is
// newer than page storage, so a failed list call at start keeps it.
let trackedFromNative = false;
let yieldPct = DEFAULT_YIELD_PCT;

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
const isFiniteNumber = (v) => typeof v === 'number' && Number.isFinite(v);

function applyTrackerText(status) {
  const s = isRecord(status) ? status : {};
  const color = textOf(s.textColor).toLowerCase();
  shell.dataset.textColor = OTHER_TEXT_COLORS.includes(color) ? color : 'white';
  const n = Number(s.textSize);
  const size = Number.isFinite(n) ? clamp(n, MIN_TEXT_SIZE, MAX_TEXT_SIZE) : DEFAULT_TEXT_SIZE;
  shell.style.setProperty('--mat-size', `${(0.95 * size).toFixed(3)}rem`);
}

// A yield reaches the raw amounts only as a finite number above 0.
function adoptYield(value) {
  if (!isFiniteNumber(value) || value <= 0) return false;
  yieldPct = value;
  return true;
}

// The list shown after the tracker's own edits is saved first, then drawn; the
// broadcast that follows draws the same list again.
async function changeTracked(next) {
  tracked = next;
  const failure = await saveTracked(next);
  if (failure === null) saved = next;
  else tracked = saved;
  showLine(saveError, failure === null ? '' : trackedSaveFailureText(failure));
  renderTracker();
}

function renderTracker() {
  renderTracked(grid, empty, tracked, { trackerOverlay: true, yieldPct, onChange: changeTracked, currentList: () => tracked });
}

function adoptNativeList(text) {
  tracked = loadTracked(text);
  saved = tracked;
  trackedFromNative = true;
}

function applyCraftingTracked(status) {
  const s = isRecord(status) ? status : {};
  const visible = s.visible !== false;
  shell.style.display = visible ? 'flex' : 'none';
  shell.classList.toggle('on', visible);
  if (isFiniteNumber(s.opacity)) shell.style.opacity = String(clamp(s.opacity / 100, MIN_OPACITY, 1));
  if (s.textColor !== undefined || s.textSize !== undefined) applyTrackerText(s);
  adoptYield(s.yieldPct);
  if (typeof s.cardsJson === 'string') adoptNativeList(s.cardsJson);
  if (visible) renderTracker();
}

function openRecipeSearch() {
  // The recipe window may be built by this open, after the last yield was sent.
  invoke(CRAFTING_OPEN, { status: { visible: true, yieldPct } }).catch(() => {
    // Nothing is shown: the recipe window simply does not open.
  });
}

function subscribe() {
  const ignored = () => {
    // Without the event the page changes only through statuses and its own edits.
  };
  listen(CRAFTING_TRACKED, (evt) => applyCraftingTracked(evt.payload ?? {})).catch(ignored);
  listen(CRAFTING_TRACKED_DATA, (evt) => {
    adoptNativeList(typeof evt.payload === 'string' ? evt.payload : '[]');
    renderTracker();
  }).catch(ignored);
  listen(REFINERY, (evt) => {
    if (adoptYield(isRecord(evt.payload) ? evt.payload.yieldPct : undefined)) renderTracker();
  }).catch(ignored);
}

// The native publish calls this once the page has defined it, and replays the last
// status when the page has finished loading.
window.__vdrApplyCraftingTracked = applyCraftingTracked;

async function boot() {
  // Listening first means no broadcast between the list call and the subscriptions
  // is missed; the stored status is applied before the native list arrives, so its
  // older copy of the list cannot replace the newer one.
  subscribe();
  $('btnOpenCraft').addEventListener('click', openRecipeSearch);
  if (window.__vdrCraftingTrackedLast) applyCraftingTracked(window.__vdrCraftingTrackedLast);
  else applyTrackerText({ textColor: 'white', textSize: DEFAULT_TEXT_SIZE });
  tracked = await loadTrackedFromNative(() => (trackedFromNative ? tracked : loadTrackedLocal()));
  saved = tracked;
  renderTracker();
}

boot();
followDrawnArea({ whileComposited: true });
