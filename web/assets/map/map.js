// The mini map: one zone picture in a circular view with zoom, pan, fit and close.
// Statuses come from the control panel (title only) and from the HUD's thumbnails
// (title, picture, its copy at half the width, credits); every text is shown as text.
import { MAP_CLOSE } from '../api/commands.js';
import { invoke } from '../api/core.js';
import { followDrawnArea } from '../api/drawnArea.js';
import { listen } from '../api/event.js';
import { MAP } from '../api/events.js';
import { screenPixelRatio } from '../api/screen.js';
import { releaseDecodedPicture } from '../shared/pictures.js';

const MIN_ZOOM = 0.35;
const MAX_ZOOM = 4;
const BUTTON_STEP = 1.15;
const WHEEL_STEP = 1.12;
const FIT_MARGIN = 0.98;
// Drawn at up to half its size in screen pixels, a plan's copy at half the width still
// has a picture pixel for each screen pixel, and holds a quarter of the memory once
// decoded (11 MiB against 45 for a 4096 x 2859 plan). Drawn larger, the full picture
// is laid over the copy while it is needed, so the view never goes blank meanwhile.
const HALF_COPY_UP_TO = 0.5;

const $ = (id) => document.getElementById(id);
const frame = $('frame');
const viewport = $('viewport');
const stage = $('stage');
const mapImg = $('mapImg');
const mapDetail = $('mapDetail');

let zoom = 1;
let panX = 0;
let panY = 0;
let dragging = false;
let lastX = 0;
let lastY = 0;
// The full picture's address; whether mapImg shows its copy at half the width.
let fullPicture = '';
let halfCopy = false;

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
const textOr = (value, fallback) => (value === undefined || value === null || value === '' ? fallback : String(value));

// The plan's size in the full picture's pixels, in which zoom is counted.
const planScale = () => (halfCopy ? 2 : 1);

function drawDetail() {
  const wanted = halfCopy && zoom * screenPixelRatio() > HALF_COPY_UP_TO;
  if (wanted && mapDetail.getAttribute('src') !== fullPicture) mapDetail.setAttribute('src', fullPicture);
  if (!wanted) mapDetail.removeAttribute('src');
  mapDetail.hidden = !wanted;
}

function renderStage() {
  stage.style.transform = `translate(-50%, -50%) translate(${panX}px, ${panY}px) scale(${zoom})`;
  $('zoomLabel').textContent = `${Math.round(zoom * 100)}%`;
  drawDetail();
}

// Zooms to a target, about a point in window coordinates when one is given, so the
// map point under the pointer stays under it.
function zoomTo(target, x, y) {
  const previous = zoom;
  zoom = clamp(target, MIN_ZOOM, MAX_ZOOM);
  if (x !== undefined && y !== undefined && previous > 0) {
    const rect = viewport.getBoundingClientRect();
    const dx = x - (rect.left + rect.width / 2);
    const dy = y - (rect.top + rect.height / 2);
    const k = zoom / previous;
    panX = dx - (dx - panX) * k;
    panY = dy - (dy - panY) * k;
  }
  renderStage();
}

function fitMap() {
  const vw = viewport.clientWidth || 1;
  const vh = viewport.clientHeight || 1;
  const iw = mapImg.naturalWidth * planScale() || 1;
  const ih = mapImg.naturalHeight * planScale() || 1;
  zoom = clamp(Math.min(vw / iw, vh / ih) * FIT_MARGIN, MIN_ZOOM, MAX_ZOOM);
  panX = 0;
  panY = 0;
  renderStage();
}

function applyOpsMap(status) {
  const s = status && typeof status === 'object' ? status : {};
  if (s.opacity !== undefined && s.opacity !== null) {
    const opacity = Number(s.opacity) / 100;
    if (Number.isFinite(opacity)) document.documentElement.style.opacity = String(clamp(opacity, 0.4, 1));
  }
  if (s.image === undefined || s.image === null || s.image === '') {
    // The picture, zoom and pan stay as they were, under the hint.
    $('title').textContent = textOr(s.title, 'Mini Map');
    $('credits').textContent = '';
    $('emptyHint').textContent = 'Click a CZ Maps thumbnail';
    frame.classList.add('on', 'empty');
    return;
  }
  frame.classList.remove('empty');
  $('title').textContent = textOr(s.title, 'MAP');
  $('credits').textContent = textOr(s.credits, '');
  // The size of a new picture is known only once it has loaded: fit now and again then
  // (once: a picture loaded again after a release keeps the zoom and pan).
  mapImg.onload = () => {
    mapImg.onload = null;
    mapImg.style.width = halfCopy ? `${mapImg.naturalWidth * planScale()}px` : '';
    fitMap();
  };
  fullPicture = String(s.image);
  halfCopy = typeof s.half === 'string' && s.half !== '';
  mapImg.style.width = '';
  mapImg.src = halfCopy ? s.half : fullPicture;
  // Hidden until the first picture: an engine draws an image without one as its alt text.
  mapImg.hidden = false;
  frame.classList.add('on');
  fitMap();
}

function closeMap() {
  frame.classList.remove('on');
  invoke(MAP_CLOSE).catch(() => {});
}

window.__vdrApplyOpsMap = applyOpsMap;

// A hidden map window does not draw its picture.
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState !== 'hidden') return;
  releaseDecodedPicture(mapImg);
  releaseDecodedPicture(mapDetail);
});

$('btnZoomIn').addEventListener('click', () => zoomTo(zoom * BUTTON_STEP));
$('btnZoomOut').addEventListener('click', () => zoomTo(zoom / BUTTON_STEP));
$('btnReset').addEventListener('click', fitMap);
$('btnClose').addEventListener('click', closeMap);

window.addEventListener('keydown', (event) => {
  if (event.key === 'Escape' && frame.classList.contains('on')) closeMap();
});

viewport.addEventListener(
  'wheel',
  (event) => {
    event.preventDefault();
    zoomTo(event.deltaY < 0 ? zoom * WHEEL_STEP : zoom / WHEEL_STEP, event.clientX, event.clientY);
  },
  { passive: false },
);

viewport.addEventListener('mousedown', (event) => {
  if (event.button !== 0) return;
  event.preventDefault();
  dragging = true;
  lastX = event.clientX;
  lastY = event.clientY;
  viewport.classList.add('is-dragging');
});

window.addEventListener('mousemove', (event) => {
  if (!dragging) return;
  panX += event.clientX - lastX;
  panY += event.clientY - lastY;
  lastX = event.clientX;
  lastY = event.clientY;
  renderStage();
});

window.addEventListener('mouseup', () => {
  if (!dragging) return;
  dragging = false;
  viewport.classList.remove('is-dragging');
});

listen(MAP, (event) => applyOpsMap(event && event.payload != null ? event.payload : {})).catch(() => {});

if (window.__vdrOpsMapLast) applyOpsMap(window.__vdrOpsMapLast);
renderStage();
followDrawnArea();
