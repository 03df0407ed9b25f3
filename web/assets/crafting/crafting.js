// The recipe window: the catalogue search with its filters and pages, the "How to
// obtain" dialog and the tracked panel. Its state lives only as long as the page.
import { CRAFTING_CLOSE } from '../api/commands.js';
import { invoke } from '../api/core.js';
import { listen } from '../api/event.js';
import { CRAFTING, CRAFTING_TRACKED_DATA, REFINERY } from '../api/events.js';
import { DEFAULT_YIELD_PCT } from '../shared/refinery.js';
import {
  applyCraftFilters,
  buildTrackedCard,
  emptyFilterDraft,
  formatCraftTime,
  loadTracked,
  loadTrackedFromNative,
  pageSlice,
  renderTracked,
  saveTracked,
  totalPages,
  trackedSaveFailureText,
} from './craftingTrackedUi.js';
import { button, el, showLine } from './dom.js';
import { drawAfterPress } from './drawAfterPress.js';
import { forgetDrawnList } from './drawnList.js';
import { availabilityText, buildMaterialMap, materialCardFor } from './materialCards.js';
import { isRecord, listOf, textOf } from './values.js';

const $ = (id) => document.getElementById(id);
const ignore = () => {};
const FILTER_SELECTS = [
  ['contractor', 'fltContractor', 'contractor'],
  ['legality', 'fltLegality', 'legality'],
  ['missionType', 'fltMissionType', 'missionType'],
  ['location', 'fltLocation', 'location'],
  ['resource', 'fltResource', 'resource'],
];
const DEFAULT_LEGALITY = ['Lawful', 'Unlawful'];

const state = {
  recipes: [],
  options: { contractor: [], legality: DEFAULT_LEGALITY, missionType: [], location: [], resource: [] },
  materials: new Map(),
  yieldPct: DEFAULT_YIELD_PCT,
  form: emptyFilterDraft(),
  applied: emptyFilterDraft(),
  results: [],
  page: 1,
  qtyAtDraw: 1,
  tracked: [],
  // The list as the native side last kept it: what an edit that cannot be saved
  // goes back to.
  saved: [],
  trackedLoaded: false,
};

// A status published before the page was ready is applied once it is.
function applyCrafting(status) {
  const s = isRecord(status) ? status : {};
  const shell = $('shell');
  if (shell) shell.style.display = s.visible === false ? 'none' : 'flex';
  if (s.opacity !== undefined) {
    const o = Number(s.opacity) / 100;
    // The document element, as the native side fades it: both set one value.
    if (Number.isFinite(o)) document.documentElement.style.opacity = String(Math.min(1, Math.max(0.4, o)));
  }
  if (s.yieldPct !== undefined) adoptYield(s.yieldPct);
}
window.__vdrApplyCrafting = applyCrafting;

// The yield comes with the window's status (the window that opened it sends the
// one it shows) and with every refinery event; only a number above 0 counts.
function adoptYield(value) {
  const pct = Number(value);
  if (!Number.isFinite(pct) || pct <= 0) return;
  state.yieldPct = pct;
  if (state.trackedLoaded) drawTrackedPanel();
}

function optionList(value) {
  return listOf(value).filter((v) => typeof v === 'string');
}

async function loadCatalog() {
  try {
    const res = await fetch('./crafting/recipes.json');
    if (!res.ok) throw new Error(`catalogue: HTTP ${res.status}`);
    const data = await res.json();
    if (!isRecord(data)) throw new Error('catalogue: not an object');
    state.recipes = listOf(data.recipes)
      .filter(isRecord)
      .map((r) => (textOf(r.nameLower) ? r : { ...r, nameLower: textOf(r.name).toLowerCase() }));
    const f = isRecord(data.filters) ? data.filters : {};
    const legality = optionList(f.legality);
    state.options = {
      contractor: optionList(f.contractor),
      legality: legality.length > 0 ? legality : DEFAULT_LEGALITY,
      missionType: optionList(f.missionType),
      location: optionList(f.location),
      resource: optionList(f.resource),
    };
    const count = Number.isInteger(data.count) && data.count > 0 ? data.count : state.recipes.length;
    $('catalogMeta').textContent = `${count} blueprints · ${textOf(data.gameVersion) || 'catalog'}`;
  } catch (err) {
    state.recipes = [];
    $('catalogMeta').textContent = 'Catalog failed to load';
    console.error('[vdr] recipe catalogue failed to load', String(err));
  }
  fillFilterSelects();
  state.results = state.recipes;
  state.page = 1;
  renderBlueprints();
}

async function loadMaterials() {
  try {
    const res = await fetch('./crafting/materials.json');
    if (!res.ok) throw new Error(`materials: HTTP ${res.status}`);
    state.materials = buildMaterialMap(await res.json());
  } catch {
    state.materials = new Map();
  }
}

function fillFilterSelects() {
  for (const [key, id, optionKey] of FILTER_SELECTS) {
    const select = $(id);
    select.textContent = '';
    select.append(new Option('All', ''));
    for (const value of state.options[optionKey]) select.append(new Option(value, value));
    select.value = state.options[optionKey].includes(state.form[key]) ? state.form[key] : '';
  }
}

function readFilterDraft() {
  const draft = emptyFilterDraft();
  draft.search = $('searchInput').value;
  for (const [key, id] of FILTER_SELECTS) draft[key] = $(id).value;
  return draft;
}

function applyFilters() {
  state.form = readFilterDraft();
  state.applied = { ...state.form };
  state.results = applyCraftFilters(state.recipes, state.applied);
  state.page = 1;
  renderBlueprints();
}

function clearFilters() {
  state.form = emptyFilterDraft();
  $('searchInput').value = '';
  fillFilterSelects();
  state.applied = emptyFilterDraft();
  state.results = state.recipes;
  state.page = 1;
  renderBlueprints();
}

function addQuantity() {
  const raw = $('addQty').value;
  return raw === '' ? state.qtyAtDraw : raw;
}

function addRecipe(recipe) {
  // Before the stored list is in, an added card would replace it.
  if (!state.trackedLoaded) return;
  setTracked([buildTrackedCard(recipe, addQuantity()), ...state.tracked]);
}

function ingredientChip(ing) {
  const chip = button('chip', undefined, 'How to obtain', (event) => {
    event.stopPropagation();
    showObtain(textOf(ing.name));
  });
  chip.append(el('span', 'chip-name', textOf(ing.name)), el('span', 'chip-qty', `${ing.amount} ${textOf(ing.unit)}`));
  return chip;
}

function blueprintCard(recipe) {
  const card = el('div', 'bp-card');
  const chips = el('div', 'chips');
  for (const ing of listOf(recipe.ingredients).filter(isRecord).slice(0, 4)) chips.append(ingredientChip(ing));
  const add = button('add', 'Add', '', () => addRecipe(recipe));
  add.disabled = !state.trackedLoaded;
  card.append(el('div', 'bp-name', textOf(recipe.name)), el('span', 'pill', formatCraftTime(recipe.craftTimeSec)),
    chips, add);
  return card;
}

function renderBlueprints() {
  const pages = totalPages(state.results.length);
  state.page = Math.min(Math.max(1, state.page), pages);
  const raw = $('addQty').value;
  state.qtyAtDraw = raw === '' ? 1 : raw;
  const grid = $('blueprintGrid');
  grid.textContent = '';
  const items = pageSlice(state.results, state.page);
  for (const recipe of items) grid.append(blueprintCard(recipe));
  $('blueprintEmpty').hidden = items.length > 0;
  $('btnPrevPage').disabled = state.page <= 1;
  $('btnNextPage').disabled = state.page >= pages;
  $('pageLabel').textContent = `Page ${state.page} of ${pages}`;
  const k = state.results.length;
  $('resultCount').textContent = k === 1 ? '1 result' : `${k} results`;
}

function movePage(step) {
  const next = state.page + step;
  if (next < 1 || next > totalPages(state.results.length)) return;
  state.page = next;
  renderBlueprints();
}

function adoptSaved(list) {
  state.tracked = list;
  state.saved = list;
}

async function setTracked(list) {
  state.tracked = list;
  const failure = await saveTracked(list);
  if (failure === null) state.saved = list;
  else {
    state.tracked = state.saved;
    // Its fields may still show the edit that was not kept.
    forgetDrawnList($('trackedGrid'));
  }
  showLine($('trackedSaveError'), failure === null ? '' : trackedSaveFailureText(failure));
  drawTrackedPanel();
}

function renderTrackedPanel() {
  renderTracked($('trackedGrid'), $('trackedEmpty'), state.tracked, {
    recipes: state.recipes,
    yieldPct: state.yieldPct,
    onChange: setTracked,
    onObtain: showObtain,
    currentList: () => state.tracked,
  });
  $('btnClearTracked').disabled = state.tracked.length === 0;
}

const drawTrackedPanel = drawAfterPress($('trackedGrid'), renderTrackedPanel);

function showObtain(name) {
  const card = materialCardFor(state.materials, name);
  $('obtainName').textContent = card.name;
  $('obtainWhere').textContent = card.where || '-';
  $('obtainHow').textContent = card.how || '-';
  $('obtainTools').textContent = card.tools || '-';
  $('obtainAvail').textContent = availabilityText(card.availability);
  $('obtainNotes').textContent = card.notes;
  $('obtainNotes').hidden = !card.notes;
  $('obtainModal').hidden = false;
}

function hideObtain() {
  $('obtainModal').hidden = true;
}

function closeRecipeWindow() {
  invoke(CRAFTING_CLOSE).catch(ignore);
}

function bindControls() {
  $('btnApplyFilters').addEventListener('click', applyFilters);
  $('btnClearFilters').addEventListener('click', clearFilters);
  $('searchInput').addEventListener('keydown', (event) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    applyFilters();
  });
  $('btnPrevPage').addEventListener('click', () => movePage(-1));
  $('btnNextPage').addEventListener('click', () => movePage(1));
  $('btnClose').addEventListener('click', closeRecipeWindow);
  $('btnClearTracked').addEventListener('click', () => {
    if (state.tracked.length > 0) setTracked([]);
  });
  $('obtainClose').addEventListener('click', hideObtain);
  $('obtainModal').addEventListener('click', (event) => {
    if (event.target === $('obtainModal')) hideObtain();
  });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && !$('obtainModal').hidden) hideObtain();
  });
}

function subscribe(name, handler) {
  listen(name, handler).catch(ignore);
}

async function boot() {
  await loadCatalog();
  await loadMaterials();
  adoptSaved(await loadTrackedFromNative());
  // Before the first drawing of the tracked panel, which uses its yield.
  if (window.__vdrCraftingLast) applyCrafting(window.__vdrCraftingLast);
  state.trackedLoaded = true;
  renderBlueprints();
  bindControls();
  renderTrackedPanel();
  subscribe(CRAFTING, (event) => applyCrafting(event && event.payload ? event.payload : {}));
  subscribe(CRAFTING_TRACKED_DATA, (event) => {
    adoptSaved(loadTracked(typeof event?.payload === 'string' ? event.payload : '[]'));
    drawTrackedPanel();
  });
  subscribe(REFINERY, (event) => adoptYield(event?.payload?.yieldPct));
}

boot();
