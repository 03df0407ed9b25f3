// Searching the recipe catalogue: how well a name answers a query, the five filters,
// the order of the results, the pages of twelve and the craft-time text.
import { isRecord, listOf, textOf } from './values.js';

export const PAGE_SIZE = 12;

const LIST_FILTERS = [
  ['contractor', 'contractors'],
  ['missionType', 'missionTypes'],
  ['location', 'locations'],
  ['resource', 'resources'],
];

export function emptyFilterDraft() {
  return { search: '', contractor: '', legality: '', missionType: '', location: '', resource: '' };
}

// Whole name, then prefix, then substring, then 80 per query word the name holds.
export function fuzzyScore(query, name, nameLower) {
  const q = textOf(query).trim().toLowerCase();
  if (!q) return 0;
  const n = textOf(nameLower) || textOf(name).toLowerCase();
  if (n === q) return 1000;
  if (n.startsWith(q)) return 800 - (n.length - q.length);
  const at = n.indexOf(q);
  if (at >= 1) return 500 - at;
  return q.split(/\s+/).filter(Boolean).reduce((score, token) => score + (n.includes(token) ? 80 : 0), 0);
}

// A chosen value also matches entries that contain it or that it contains, so a place
// matches the places inside it.
function listMatches(entries, value) {
  if (!value) return true;
  return listOf(entries).some(
    (entry) => typeof entry === 'string' && (entry.includes(value) || value.includes(entry)),
  );
}

function legalityMatches(recipe, legality) {
  if (legality === 'Lawful') return recipe.hasLawful === true || recipe.lawful === true;
  if (legality === 'Unlawful') return recipe.hasUnlawful === true || recipe.lawful === false;
  return true;
}

export function recipeMatchesFilters(recipe, filters) {
  if (!isRecord(recipe)) return false;
  const f = isRecord(filters) ? filters : {};
  if (!LIST_FILTERS.every(([key, field]) => listMatches(recipe[field], textOf(f[key])))) return false;
  if (!legalityMatches(recipe, textOf(f.legality))) return false;
  const search = textOf(f.search).trim();
  return !search || fuzzyScore(search, recipe.name, recipe.nameLower) > 0;
}

// Without a query the matches keep catalogue order; with one, best score first, then
// by name, and the stable sort keeps catalogue order for the rest.
export function applyCraftFilters(recipes, filters) {
  const matching = listOf(recipes).filter((recipe) => recipeMatchesFilters(recipe, filters));
  const search = textOf(isRecord(filters) ? filters.search : '').trim();
  if (!search) return matching;
  return matching
    .map((recipe) => ({ recipe, score: fuzzyScore(search, recipe.name, recipe.nameLower) }))
    .sort((a, b) => b.score - a.score || textOf(a.recipe.name).localeCompare(textOf(b.recipe.name)))
    .map(({ recipe }) => recipe);
}

export function totalPages(count, pageSize = PAGE_SIZE) {
  const n = Number.isFinite(count) ? Math.max(0, count) : 0;
  return Math.max(1, Math.ceil(n / pageSize));
}

export function pageSlice(list, page, pageSize = PAGE_SIZE) {
  const start = (Math.max(1, page) - 1) * pageSize;
  return listOf(list).slice(start, start + pageSize);
}

// Minutes and seconds only: long crafts read as many minutes.
export function formatCraftTime(seconds) {
  if (typeof seconds !== 'number' || !Number.isFinite(seconds) || seconds <= 0) return '—';
  const m = Math.floor(seconds / 60);
  const s = Math.floor(seconds % 60);
  if (m === 0) return `${s}s`;
  return s === 0 ? `${m}m` : `${m}m ${s}s`;
}
