// The CZ Maps tab: a thumbnail per zone map of the manifest; a click (while unlocked)
// shows that map's credits and opens it in the mini map. The grid draws each entry's
// small copy (`thumb`): a full plan decoded to be drawn 72 px high would hold about
// 45 MiB. An entry without a small copy shows its picture. Where the small copy would
// be drawn wider than it is on the screen (a wide HUD on a dense screen), the grid draws
// the copy at half the width instead. The mini map gets the full picture and the copy
// at half its width (`half`), which it draws while that is enough.
import { MAP_OPEN } from '../api/commands.js';
import { screenPixelRatio } from '../api/screen.js';
import { releaseDecodedPicture } from '../shared/pictures.js';
import { $, setTextIfChanged } from './display.js';
import { ignore, invokeHud } from './native.js';
import { isInteractive } from './frame.js';

const textOr = (value, fallback) => (value === undefined || value === null || value === '' ? fallback : String(value));

function openMapViewer(entry) {
  const status = { title: textOr(entry.title, 'MAP'), image: entry.image, credits: textOr(entry.credits, '') };
  if (entry.half) status.half = entry.half;
  invokeHud(MAP_OPEN, { status }).catch(ignore);
}

// Each thumbnail's choice of picture for the width it is drawn at, by its picture.
const fitters = new WeakMap();
const sizes =
  typeof ResizeObserver === 'function'
    ? new ResizeObserver((records) => {
        for (const r of records) fitters.get(r.target)?.();
      })
    : null;

function thumbnail(entry, credits) {
  const button = document.createElement('button');
  button.className = 'map-thumb';
  const img = document.createElement('img');
  const small = textOr(entry.thumb, textOr(entry.image, ''));
  const larger = entry.thumb ? textOr(entry.half, '') : '';
  img.src = small;
  img.alt = textOr(entry.title, '');
  if (larger && sizes) {
    let smallWidth = 0;
    const fit = () => {
      if (!smallWidth || img.clientWidth === 0) return;
      const wanted = img.clientWidth * screenPixelRatio() > smallWidth ? larger : small;
      if (img.getAttribute('src') !== wanted) img.src = wanted;
    };
    img.addEventListener('load', () => {
      if (smallWidth || img.getAttribute('src') !== small) return;
      smallWidth = img.naturalWidth;
      fit();
    });
    fitters.set(img, fit);
    sizes.observe(img);
  }
  const caption = document.createElement('span');
  caption.textContent = textOr(entry.title, '');
  button.append(img, caption);
  button.addEventListener('click', () => {
    if (!isInteractive()) return;
    setTextIfChanged(credits, textOr(entry.credits, ''));
    openMapViewer(entry);
  });
  return button;
}

// The thumbnails' pictures are let go each time the grid stops being drawn: another
// tab or the lite strip (once it has been drawn), or the HUD's window hidden.
function releaseWhileHidden(grid) {
  const release = () => {
    for (const img of grid.querySelectorAll('img')) releaseDecodedPicture(img);
  };
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') release();
  });
  if (typeof IntersectionObserver !== 'function') return;
  let drawn = false;
  new IntersectionObserver((records) => {
    if (records[records.length - 1].isIntersecting) {
      drawn = true;
    } else if (drawn) {
      drawn = false;
      release();
    }
  }).observe(grid);
}

export function loadMaps() {
  return fetch('./maps/manifest.json')
    .then((res) => res.json())
    .then((manifest) => (manifest && Array.isArray(manifest.maps) ? manifest.maps : []))
    .catch(() => [])
    .then((all) => {
      const grid = $('mapThumbGrid');
      const credits = $('mapCredits');
      if (!grid) return;
      grid.textContent = '';
      const entries = all.filter((e) => e && typeof e === 'object');
      if (!entries.length) {
        const hint = document.createElement('p');
        hint.className = 'hint';
        hint.textContent = 'No maps found — reinstall or check the maps folder.';
        grid.appendChild(hint);
        setTextIfChanged(credits, '');
        return;
      }
      for (const entry of entries) grid.appendChild(thumbnail(entry, credits));
      setTextIfChanged(credits, textOr(entries[0].credits, ''));
      releaseWhileHidden(grid);
    });
}
