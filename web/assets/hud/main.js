// The Ops HUD page: binds its controls, loads its stored state, applies the status the
// native side left for it and starts the clocks. Bundled into the page's one inline
// script (web/vite/inlinePage.js), so the only global it sets is the apply function.
import { followDrawnArea } from '../api/drawnArea.js';
import { OPS_HUD } from '../api/events.js';
import { toggleAfk } from './afk.js';
import { startCraftingTab } from './crafting.js';
import { $ } from './display.js';
import { expandLite, goLite, onlyUnlocked, selectTab, setCompact, setInteractive, tabButtons, toggleLock } from './frame.js';
import { applyHangarCfg, loadCachedHangarCfg, makeLamps, paintHangar, syncGlobalHangar, SYNC_EVERY_MS } from './hangar.js';
import { loadMaps } from './maps.js';
import { bindMoxView } from './moxView.js';
import { bindMoxReply } from './moxReply.js';
import { listenHud, markHudReady } from './native.js';
import { clearRuinSync, loadRuinState, markRuinOpened, paintRuin } from './ruin.js';
import { applyOpsHud } from './status.js';
import { bindToolClicks, buildToolsDom, loadTools, paintTools, tickTools } from './tools.js';
import { paintUtcClocks } from './utcClock.js';
import { addPainters, paintVisible } from './view.js';

const TICK_MS = 250;

function bind(id, handler) {
  const el = $(id);
  if (el) el.addEventListener('click', handler);
}

// Four times a second, so the displays change within a quarter second of the wall
// clock's second; it paints once per second.
let lastPaintedSec = null;
function tick() {
  const sec = Math.floor(Date.now() / 1000);
  if (sec === lastPaintedSec) return;
  lastPaintedSec = sec;
  tickTools();
  paintVisible();
}

addPainters(paintHangar, paintRuin, paintUtcClocks, paintTools);

bindToolClicks();
makeLamps($('leds'));
makeLamps($('liteLeds'));

bind('btnSync', onlyUnlocked(() => syncGlobalHangar()));
bind('btnRuinOpened', onlyUnlocked(markRuinOpened));
bind('btnRuinOpenedLite', onlyUnlocked(markRuinOpened));
bind('btnRuinReset', onlyUnlocked(clearRuinSync));
bind('btnRuinResetLite', onlyUnlocked(clearRuinSync));
bind('btnLock', toggleLock);
bind('btnAfk', toggleAfk);
bind('btnLite', goLite);
bind('btnExpandLite', expandLite);
// The tabs first: a click on the trading tab switches to it before the trading view
// hears of it.
for (const b of tabButtons()) b.addEventListener('click', () => selectTab(b));
bindMoxView();
bindMoxReply();

window.__vdrApplyOpsHud = applyOpsHud;

const cached = loadCachedHangarCfg();
applyHangarCfg(cached.cfg, cached.source);

loadRuinState();
loadTools();

syncGlobalHangar();
setInterval(syncGlobalHangar, SYNC_EVERY_MS);

buildToolsDom();
paintVisible();

loadMaps();
startCraftingTab();

// The page starts as marked up (on, full, unlocked); a stored status then says more.
setInteractive(true);
setCompact(false);
const last = window.__vdrOpsHudLast;
if (last && typeof window.__vdrApplyOpsHud === 'function') window.__vdrApplyOpsHud(last);

markHudReady(true);

setInterval(tick, TICK_MS);

listenHud(OPS_HUD, (event) => {
  const payload = event && event.payload !== undefined && event.payload !== null ? event.payload : {};
  applyOpsHud(payload);
});

// The stored status once more, although it was applied above: the ready report above
// says true whatever the status said, and the last report is the one the native side
// keeps. Applied again, a status that switched the HUD off reports it not ready.
if (window.__vdrOpsHudLast) applyOpsHud(window.__vdrOpsHudLast);
followDrawnArea();
