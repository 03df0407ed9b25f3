// Shared bits of the Ops HUD page tests.
import { readFileSync } from 'node:fs';
import { until } from '../support/pages.mjs';

const hosts = JSON.parse(readFileSync(new URL('../../../config/hosts.json', import.meta.url), 'utf8'));

export const HANGAR_HOST = hosts.hangarSiteHost;
export const HANGAR_SCRIPT_URL = `https://${HANGAR_HOST}/app.js`;
export const CFG_KEY = 'vdr.execHangar.zorvel.v1';
export const RUIN_KEY = 'vdr.czDoor.ruinVault.v3';
export const TOOLS_KEY = 'vdr.czTools.v1';

// The built-in cycle: its open phase starts at T0, lasts OPEN_MS, the cycle CYCLE_MS.
export const T0 = 1785265024432;
export const OPEN_MS = 3900361;
export const CYCLE_MS = 11101027;

export const HUD_VIEWPORT = { width: 600, height: 740 };

// Opens the HUD with a paused fake clock at `time`.
export function openHud(h, options = {}) {
  const { time, ...rest } = options;
  return h.open('ops-hud.html', { viewport: HUD_VIEWPORT, clock: { time: time ?? T0 + 600000 }, ...rest });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Lets the page's timers run for `ms` of page time, then gives its pending promises
// (commands, fetches) a moment of real time and runs the timers they armed.
export async function run(t, ms = 300) {
  await t.page.clock.runFor(ms);
  await sleep(40);
  await t.page.clock.runFor(0);
}

// Runs the page's timers 100 ms at a time until the hangar's sync has ended (its
// button enabled again). The answer comes through promises and the harness, which a
// loaded machine slows whatever the page clock says: the wait is in real time.
export async function runUntilSynced(t) {
  await until(async () => {
    await run(t, 100);
    return t.page.evaluate(() => !document.getElementById('btnSync').disabled);
  }, 'the hangar sync to end', 20000);
}

// Opens the HUD so that its last paint happened at exactly `at`: the page starts a
// minute earlier, then the clock stands still at `at` while the tick runs. The page's
// clock runs on its own until the page has loaded, so the lead must outlast the
// slowest load: a tick that already painted an earlier moment of the second of `at`
// would not paint again. The first sync ends before the clock stands still, and
// `t.syncedAt` is the moment it ended (the time its line shows).
export const LEAD_MS = 60000;
export async function openHudAt(h, at, options = {}) {
  const t = await openHud(h, { ...options, time: at - LEAD_MS });
  await runUntilSynced(t);
  t.syncedAt = await t.page.evaluate(() => Date.now());
  await t.page.clock.setFixedTime(at);
  await run(t, 600);
  return t;
}

// Moves the paused clock to the next whole second, so that what the user does next
// lines up with the tick's once-a-second repaint.
export async function alignToSecond(t) {
  const now = await t.page.evaluate(() => Date.now());
  await t.page.clock.pauseAt(Math.floor(now / 1000) * 1000 + 1000);
}

export const text = (t, id) => t.page.evaluate((i) => document.getElementById(i).textContent, id);
export const cls = (t, id) => t.page.evaluate((i) => document.getElementById(i).getAttribute('class'), id);

export function hangarView(t) {
  return t.page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const lamps = (id) => [...$(id).children].map((l) => l.getAttribute('class'));
    return {
      phase: $('phaseVal').textContent,
      hangar: $('hangarVal').textContent,
      label: $('phaseLeftLbl').textContent,
      left: $('phaseLeft').textContent,
      liteTimer: $('liteTimer').textContent,
      status: $('statusPill').textContent,
      statusClass: $('statusPill').getAttribute('class'),
      bar: $('cycleBar').style.width,
      leds: lamps('leds'),
      source: $('hangarSyncSrc').textContent,
    };
  });
}

export const apply = (t, status) => t.page.evaluate((s) => window.__vdrApplyOpsHud(s), status);

// The Lite strip as the user sees it. The strip is drawn only while it shows, so the
// HUD goes to its Lite form for the reading and back to its full form after it; the
// paused clock keeps the moment the same.
export async function liteView(t) {
  await apply(t, { compact: true });
  const v = await t.page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const both = (id) => [$(id).textContent, $(id).getAttribute('class')];
    return {
      utc: $('liteUtcClock').textContent,
      phase: both('litePhase'),
      timer: $('liteTimer').textContent,
      leds: [...$('liteLeds').children].map((l) => l.getAttribute('class')),
      ruin: both('liteRuinPhase'),
      ruinTimer: $('liteRuinTimer').textContent,
    };
  });
  await apply(t, { compact: false });
  return v;
}

export async function readyReports(t) {
  return (await t.invokes('vdr_verify_hud_ready')).map((e) => e.args.ready);
}

export const stored = (t, key) => t.page.evaluate((k) => localStorage.getItem(k), key);

// The local time of the page's clock (or of the moment `at`) as the sync line shows it.
export const pageClockHm = (t, at) =>
  t.page.evaluate((ms) => {
    const d = ms === null ? new Date() : new Date(ms);
    return `${String(d.getHours()).padStart(2, '0')}:${String(d.getMinutes()).padStart(2, '0')}`;
  }, at ?? null);
