// The hangar clock on the page: where its configuration comes from (native side, the
// page's own fetch, the cache, the built-in cycle) and how it is drawn.
import { hangarSiteHost } from '../../../config/hosts.json';
import { HANGAR_ZORVEL_CONFIG } from '../api/commands.js';
import { clearCountdown, formatClock, holdCountdown, newCountdown, pad2 } from './clock.js';
import { $, setClassIfChanged, setTextIfChanged } from './display.js';
import { FALLBACK_CFG, deriveHangarCfg, hangarSnapshot, parseZorvelAppJs, phaseLeftLabel } from './hangarCycle.js';
import { hasCommands, ignore, invokeHud } from './native.js';
import { readStore, writeStore } from './store.js';
import { currentRegions } from './view.js';

const CFG_KEY = 'vdr.execHangar.zorvel.v1';
const SCRIPT_URL = `https://${hangarSiteHost}/app.js`;
const SCRIPT_HOST = new URL(SCRIPT_URL).hostname;
export const SYNC_EVERY_MS = 600000;
const FETCH_TIMEOUT_MS = 8000;

let hangarCfg = null;
let hangarSource = 'fallback';
let syncing = false;
const memory = newCountdown();
let lastBarWidth = null;

export function loadCachedHangarCfg() {
  const text = readStore(CFG_KEY);
  if (text) {
    try {
      const cfg = deriveHangarCfg(JSON.parse(text));
      if (cfg) return { cfg, source: 'cache' };
    } catch {
      // Fall back to the built-in cycle.
    }
  }
  return { cfg: deriveHangarCfg(FALLBACK_CFG), source: 'fallback' };
}

function saveCachedHangarCfg(cfg) {
  writeStore(
    CFG_KEY,
    JSON.stringify({
      initialOpenTimeMs: cfg.initialOpenTimeMs,
      cycleDriftMs: cfg.cycleDriftMs,
      designOnlineMin: cfg.designOnlineMin,
      designOfflineMin: cfg.designOfflineMin,
    }),
  );
}

function formatSyncClock(ms = Date.now()) {
  const d = new Date(ms);
  return pad2(d.getHours()) + ':' + pad2(d.getMinutes());
}

export function applyHangarCfg(cfg, source) {
  if (!cfg) return;
  hangarCfg = cfg;
  hangarSource = source || 'cache';
  saveCachedHangarCfg(cfg);
  clearCountdown(memory);
  const time = formatSyncClock();
  let line;
  if (hangarSource === 'live') line = 'Synced · ' + SCRIPT_HOST + ' · ' + time;
  else if (hangarSource === 'cache') line = 'Offline — cached · ' + time;
  else line = 'Offline — fallback · ' + time;
  setTextIfChanged($('hangarSyncSrc'), line);
  paintHangar(currentRegions());
}

function fetchZorvelCfg() {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), FETCH_TIMEOUT_MS);
  const done = (value) => {
    clearTimeout(timer);
    return value;
  };
  try {
    return fetch(SCRIPT_URL, { cache: 'no-store', signal: controller.signal })
      .then((res) => (res.ok ? res.text().then(parseZorvelAppJs) : null))
      .then(done, () => done(null));
  } catch {
    return Promise.resolve(done(null));
  }
}

// One sync at a time: a request while one runs returns at once.
export function syncGlobalHangar() {
  if (syncing) return Promise.resolve();
  syncing = true;
  const button = $('btnSync');
  if (button) button.disabled = true;
  setTextIfChanged($('hangarSyncSrc'), 'Syncing…');

  const fromNative = hasCommands()
    ? invokeHud(HANGAR_ZORVEL_CONFIG).then(
        (answer) => deriveHangarCfg(answer) || (typeof answer === 'string' ? parseZorvelAppJs(answer) : null),
        () => null,
      )
    : Promise.resolve(null);

  return fromNative
    .then((cfg) => cfg || fetchZorvelCfg())
    .then((cfg) => {
      if (cfg) {
        applyHangarCfg(cfg, 'live');
      } else {
        const cached = loadCachedHangarCfg();
        applyHangarCfg(cached.cfg, cached.source);
      }
    })
    .catch(ignore)
    .then(() => {
      syncing = false;
      if (button) button.disabled = false;
    });
}

export function makeLamps(row) {
  if (!row || row.children.length) return;
  for (let i = 1; i <= 5; i++) {
    const lamp = document.createElement('span');
    lamp.className = 'led';
    lamp.setAttribute('data-i', String(i));
    row.appendChild(lamp);
  }
}

function paintLamps(row, colors) {
  if (!row) return;
  for (let i = 0; i < row.children.length; i++) setClassIfChanged(row.children[i], 'led ' + (colors[i] || 'black'));
}

// The status pill in the header, the Hangar tab's figures and the Lite strip's row.
export function paintHangar(regions) {
  if (!regions.header && !regions.lite) return;
  const snap = hangarSnapshot(hangarCfg || loadCachedHangarCfg().cfg, Date.now());
  if (regions.header) {
    const pill = $('statusPill');
    setTextIfChanged(pill, snap.status);
    setClassIfChanged(pill, snap.hangarOpen ? 'pill open' : 'pill');
  }
  if (!regions.hangar && !regions.lite) return;

  const phaseCaps = snap.phase.toUpperCase();
  const left = Math.max(0, Math.floor(snap.phaseRemainingMs / 1000));
  const clock = formatClock(holdCountdown(memory, snap.phase + ':' + snap.cycleIndex, left) * 1000);
  if (regions.hangar) {
    setTextIfChanged($('phaseVal'), phaseCaps);
    setTextIfChanged($('hangarVal'), snap.hangarOpen ? 'OPEN' : 'CLOSED');
    setTextIfChanged($('phaseLeft'), clock);
    setTextIfChanged($('phaseLeftLbl'), phaseLeftLabel(snap.phase));
    const width = Math.round(snap.cycleProgress * 100) + '%';
    const bar = $('cycleBar');
    if (bar && width !== lastBarWidth) {
      bar.style.width = width;
      lastBarWidth = width;
    }
    paintLamps($('leds'), snap.lightColors);
  }
  if (regions.lite) {
    setTextIfChanged($('liteTimer'), clock);
    const litePhase = $('litePhase');
    setTextIfChanged(litePhase, phaseCaps);
    setClassIfChanged(litePhase, 'phase ' + snap.phase);
    paintLamps($('liteLeds'), snap.lightColors);
  }
}
