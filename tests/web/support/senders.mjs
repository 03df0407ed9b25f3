// The sender table of a page: each event it listens to, fired from every sender that
// may not send it, must leave the page as it was; the same event from a sender that
// may send it must change something, so that the table shows a real effect.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { isDeepStrictEqual } from 'node:util';

const capability = JSON.parse(readFileSync(new URL('../../../config/capabilities/default.json', import.meta.url), 'utf8'));

// Every sender the layer can stamp: the native side (null) and each window's label.
export const ALL_SENDERS = [null, ...capability.windows.map((w) => w.label)];

// A moment of real time for the page's promises after an event.
const settle = () => new Promise((r) => setTimeout(r, 60));
const changed = (before, after) => Object.keys(before).filter((k) => !isDeepStrictEqual(before[k], after[k]));

// What a page shows and keeps and what it has sent so far.
export function pageState(t) {
  return t.page.evaluate(() => ({
    html: document.documentElement.outerHTML,
    storage: Object.fromEntries(Object.entries(localStorage)),
    sent: window.__vdrHarness.log.filter((e) => e.kind !== 'listen').map(({ at, ...e }) => e),
  }));
}

// Each row: {event, payload, from: the senders that may send it, setup?: async (t) =>
// before the row}. A payload may be a function of the page (t) for one that depends
// on what the page has done. The rows run in order on one page, each from the state
// the row before left.
export async function checkSenders(t, rows) {
  for (const row of rows) {
    if (row.setup) await row.setup(t);
    const payload = typeof row.payload === 'function' ? await row.payload(t) : row.payload;
    await settle();
    const before = await pageState(t);
    for (const sender of ALL_SENDERS.filter((s) => !row.from.includes(s))) {
      await t.fire(row.event, payload, sender);
      await settle();
      assert.deepEqual(changed(before, await pageState(t)), [], `${row.event} from ${sender} was acted on`);
    }
    await t.fire(row.event, payload, row.from[0]);
    await settle();
    assert.notDeepEqual(changed(before, await pageState(t)), [], `${row.event} from ${row.from[0]} shows no effect`);
  }
}
