// The crafting views' shared module: the catalogue search and the tracked-card model,
// imported by the recipe window and the tracker overlay.
export {
  PAGE_SIZE,
  applyCraftFilters,
  emptyFilterDraft,
  formatCraftTime,
  fuzzyScore,
  pageSlice,
  recipeMatchesFilters,
  totalPages,
} from './catalogSearch.js';
export {
  CRAFT_TRACKED_KEY,
  buildTrackedCard,
  cardNow,
  isEditedCard,
  isOnOverlay,
  loadTracked,
  materialNow,
  matNeedInfo,
  parseHaveRaw,
  patchTrackedMat,
  rawNeedFromRefined,
  rescaleTrackedCard,
  serializeTracked,
} from './trackedCards.js';
export { renderTrackerOverlay } from './trackerOverlay.js';
export {
  loadTrackedFromNative,
  loadTrackedLocal,
  saveTracked,
  storeTrackedLocal,
  trackedSaveFailureText,
} from './trackedStore.js';
export { renderTracked } from './trackedView.js';
