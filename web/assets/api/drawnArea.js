// What an overlay page draws, told to the layer as it changes. Without a compositor
// a see-through pixel of an overlay is black over the game, so the layer cuts the
// window to these boxes (and a window that takes clicks only where it draws takes
// them there). A part draws when it has a fill, a border or a picture, or text,
// and a control counts whole; a dim layer over the whole page that only a
// compositor can show is marked `data-backdrop` and counts only for what it holds.
// Under a compositor no window is cut, and a report walks the whole page (on the
// HUD at every tick of its clocks), so only a window that takes clicks only where
// it draws reports then.
import { followCompositor } from './compositor.js';
import { callPageApi } from './core.js';

// A text's shadow reaches a little past its line boxes.
const TEXT_MARGIN = 2;
// Beyond this the page sends the box around them all: the layer takes no more.
const MAX_BOXES = 400;
// A late repaint without a frame callback (a page kept from animating) still reports.
const REPORT_AFTER_MS = 120;

function colourShows(colour) {
  if (!colour || colour === 'transparent') return false;
  const inner = /rgba?\(([^)]*)\)/.exec(colour);
  if (!inner) return true;
  const parts = inner[1].split(/[\s,/]+/).filter(Boolean);
  return parts.length < 4 || parseFloat(parts[3]) > 0;
}

function drawsItself(el, style) {
  if (el.hasAttribute('data-backdrop')) return false;
  if (el instanceof HTMLImageElement || el instanceof HTMLCanvasElement || el instanceof SVGSVGElement) return true;
  // A control takes the pointer on its whole box, not only on its text.
  if (el instanceof HTMLButtonElement || el instanceof HTMLInputElement || el instanceof HTMLSelectElement) return true;
  if (style.backgroundImage !== 'none' || colourShows(style.backgroundColor)) return true;
  return ['Top', 'Right', 'Bottom', 'Left'].some(
    (side) =>
      parseFloat(style[`border${side}Width`]) > 0 &&
      style[`border${side}Style`] !== 'none' &&
      colourShows(style[`border${side}Color`]),
  );
}

function intersect(a, b) {
  const left = Math.max(a.left, b.left);
  const top = Math.max(a.top, b.top);
  const right = Math.min(a.right, b.right);
  const bottom = Math.min(a.bottom, b.bottom);
  return right > left && bottom > top ? { left, top, right, bottom } : null;
}

// The smallest of the four corners' radii, so that no drawn corner is cut.
function cornerRadii(style, width, height) {
  let rx = Infinity;
  let ry = Infinity;
  for (const corner of ['TopLeft', 'TopRight', 'BottomRight', 'BottomLeft']) {
    const [h, v = h] = style[`border${corner}Radius`].split(/\s+/);
    const of = (value, length) => (value.endsWith('%') ? (parseFloat(value) / 100) * length : parseFloat(value));
    rx = Math.min(rx, of(h, width) || 0);
    ry = Math.min(ry, of(v, height) || 0);
  }
  return { rx: Number.isFinite(rx) ? rx : 0, ry: Number.isFinite(ry) ? ry : 0 };
}

// A box cut to the clip. A clip with rounded corners (a rounded panel that hides
// its overflow) takes the corner squares off what it holds: the panel's own
// rounded box covers what is drawn there.
function addBox(boxes, rect, clip, radii = { rx: 0, ry: 0 }) {
  const cut = intersect(rect, clip);
  if (!cut) return;
  const { rx = 0, ry = 0 } = clip;
  if (rx > 0 && ry > 0) {
    const inner = { left: clip.left + rx, top: clip.top, right: clip.right - rx, bottom: clip.bottom };
    const middle = { left: clip.left, top: clip.top + ry, right: clip.right, bottom: clip.bottom - ry };
    for (const part of [intersect(cut, inner), intersect(cut, middle)]) if (part) push(boxes, rect, part, radii);
    return;
  }
  push(boxes, rect, cut, radii);
}

function push(boxes, rect, cut, radii) {
  // A cut box loses its rounding where it was cut: the plain box covers it.
  const whole = cut.left === rect.left && cut.top === rect.top && cut.right === rect.right && cut.bottom === rect.bottom;
  boxes.push({
    x: cut.left,
    y: cut.top,
    width: cut.right - cut.left,
    height: cut.bottom - cut.top,
    rx: whole ? radii.rx : 0,
    ry: whole ? radii.ry : 0,
  });
}

function addText(boxes, node, clip) {
  if (!node.data.trim()) return;
  const range = document.createRange();
  range.selectNodeContents(node);
  for (const r of range.getClientRects()) {
    addBox(
      boxes,
      { left: r.left - TEXT_MARGIN, top: r.top - TEXT_MARGIN, right: r.right + TEXT_MARGIN, bottom: r.bottom + TEXT_MARGIN },
      clip,
    );
  }
}

function walk(el, clip, boxes) {
  const style = getComputedStyle(el);
  if (style.display === 'none' || style.visibility === 'hidden' || parseFloat(style.opacity) === 0) return;
  const rect = el.getBoundingClientRect();
  const radii = cornerRadii(style, rect.width, rect.height);
  if (drawsItself(el, style)) addBox(boxes, rect, clip, radii);
  let inner = clip;
  if (style.overflowX !== 'visible' || style.overflowY !== 'visible') {
    inner = intersect(rect, clip);
    if (!inner) return;
    if (radii.rx > 0 && radii.ry > 0) Object.assign(inner, radii);
  }
  for (const child of el.childNodes) {
    if (child.nodeType === Node.TEXT_NODE) addText(boxes, child, inner);
    else if (child.nodeType === Node.ELEMENT_NODE) walk(child, inner, boxes);
  }
}

function around(boxes) {
  const left = Math.min(...boxes.map((b) => b.x));
  const top = Math.min(...boxes.map((b) => b.y));
  const right = Math.max(...boxes.map((b) => b.x + b.width));
  const bottom = Math.max(...boxes.map((b) => b.y + b.height));
  return [{ x: left, y: top, width: right - left, height: bottom - top, rx: 0, ry: 0 }];
}

// The boxes the page draws now, in CSS pixels of its window.
export function drawnBoxes(root = document.body) {
  const boxes = [];
  const viewport = { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight };
  if (root) walk(root, viewport, boxes);
  return boxes.length > MAX_BOXES ? around(boxes) : boxes;
}

// Tells the layer what the page draws now and after every change: to the page, its
// size, its transitions and animations; while a compositor blends the windows only
// `whileComposited` (a window whose clicks follow what it draws). Outside the layer
// it does nothing.
export function followDrawnArea({ whileComposited = false } = {}) {
  const api = globalThis.__VDR__;
  if (!api || typeof api.setDrawnArea !== 'function') return;
  let scheduled = false;
  let told = '';
  // Until the layer answers, the page reports: a window without a compositor shows
  // nothing of it before.
  let composited = false;
  const report = () => {
    if (!scheduled) return;
    scheduled = false;
    if (composited) return;
    const boxes = drawnBoxes();
    const text = JSON.stringify(boxes);
    if (text === told) return;
    told = text;
    callPageApi((a) => a.setDrawnArea(boxes)).catch(() => {
      told = '';
    });
  };
  const schedule = () => {
    if (scheduled) return;
    scheduled = true;
    requestAnimationFrame(report);
    setTimeout(report, REPORT_AFTER_MS);
  };
  new MutationObserver(schedule).observe(document.documentElement, {
    subtree: true,
    childList: true,
    attributes: true,
    characterData: true,
  });
  new ResizeObserver(schedule).observe(document.documentElement);
  window.addEventListener('resize', schedule);
  for (const type of ['transitionend', 'animationend', 'load', 'scroll']) document.addEventListener(type, schedule, true);
  schedule();
  if (whileComposited) return;
  followCompositor((now) => {
    if (now === composited) return;
    composited = now;
    // What the layer was told before may be long out of date.
    told = '';
    schedule();
  });
}
