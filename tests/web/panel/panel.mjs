// Shared bits of the control panel page tests.
import { readFileSync } from 'node:fs';

const hosts = JSON.parse(readFileSync(new URL('../../../config/hosts.json', import.meta.url), 'utf8'));

export const DOWNLOAD_HOST = hosts.downloadHost;
export const RELEASE_URL = `https://${DOWNLOAD_HOST}/api/apps/voidreach-revuvovu/release`;
export const PREFS_KEY = 'vdr.overlay.prefs.v1';
export const LAYOUT_KEY = 'vdr.overlay.layout.v1';
export const LAYOUT_SEEDED_KEY = 'vdr.overlay.layout.seeded.v1';

export const DEFAULT_SLOTS = {
  hud: { xPct: 71, yPct: 19 },
  crafting: { xPct: 18, yPct: 11 },
  tracker: { xPct: 81, yPct: 49 },
  minimap: { xPct: 1, yPct: 79 },
};

export const IDLE_MOX = { enabled: false, status: 'off', unread: 0, notifications: [], activeDeals: [], threads: [] };

// What the page sent to the native side and to other windows, in order, from `afterSeq` on.
export function traffic(log, afterSeq = 0) {
  return log
    .filter((e) => e.seq > afterSeq && (e.kind === 'invoke' || e.kind === 'emit' || e.kind === 'emitTo'))
    .map((e) => (e.kind === 'invoke' ? { invoke: e.cmd, args: e.args } : { [e.kind]: e.name, payload: e.payload }));
}

export const lastSeq = (log) => (log.length ? log[log.length - 1].seq : 0);

export const countEmits = (log, name) => log.filter((e) => e.kind === 'emit' && e.name === name).length;

// Resolves once the page has sent `n` "vdr-refinery" events: the end of `n` publish runs.
export function publishRuns(t, n) {
  return t.waitFor((log) => countEmits(log, 'vdr-refinery') >= n, `${n} publish run(s)`);
}

export function lineState(t, id) {
  return t.page.evaluate((i) => {
    const el = document.getElementById(i);
    return { text: el.textContent, hidden: el.hidden, className: el.className, children: el.children.length };
  }, id);
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
