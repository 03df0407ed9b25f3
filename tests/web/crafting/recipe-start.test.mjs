// The recipe window's start when its files fail, the status stored before the page,
// and the refinery yield redrawing the tracked panel.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { startHarness } from '../support/harness.mjs';
import { checkSenders } from '../support/senders.mjs';

const materials = JSON.parse(readFileSync(new URL('../../../web/crafting/materials.json', import.meta.url), 'utf8')).materials;
const known = materials[0];
const TRACKED = [
  { trackId: 'a:1:aaaaa', recipeId: 'none', name: 'Tracked one', qty: 1, mats: [{ name: known.name, amount: 3, unit: 'SCU', obtain: '', done: false }] },
];

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

// The page's fetch of one data file answers with `reply`: {status, body}, or null for
// a request that fails outright.
const failingFetch = (file, reply) => `(() => {
  const real = window.fetch;
  const reply = ${JSON.stringify(reply)};
  window.fetch = (url, init) => {
    if (!String(url).endsWith(${JSON.stringify(file)})) return real(url, init);
    return reply === null ? Promise.reject(new TypeError('Failed to fetch')) : Promise.resolve(new Response(reply.body, { status: reply.status }));
  };
})();`;

const FAILURES = [
  ['an error answer', { status: 500, body: 'no' }],
  ['a body that does not parse', { status: 200, body: '{"recipes": [' }],
  ['JSON that is no object', { status: 200, body: '[1, 2]' }],
  ['a failed request', null],
];

async function openWindow(options = {}) {
  const t = await h.open('crafting.html', {
    viewport: { width: 1280, height: 900 },
    label: 'vdr-ops-crafting',
    answers: { vdr_crafting_tracked_get: JSON.stringify(TRACKED) },
    ...options,
  });
  await t.page.waitForFunction(() => document.querySelectorAll('#trackedGrid .tracked-card').length === 1);
  return t;
}

const obtainCard = (t) =>
  t.page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    return {
      name: $('obtainName').textContent,
      where: $('obtainWhere').textContent,
      avail: $('obtainAvail').textContent,
      notes: $('obtainNotes').hidden ? null : $('obtainNotes').textContent,
    };
  });

const chipText = (t) => t.page.evaluate(() => document.querySelector('#trackedGrid .chip-qty').textContent);

test('a catalogue that fails to load empties the results, says so, logs it, and the start goes on', async () => {
  for (const [what, reply] of FAILURES) {
    const t = await openWindow({ initScript: failingFetch('recipes.json', reply) });
    const seen = await t.page.evaluate(() => {
      const $ = (id) => document.getElementById(id);
      return {
        meta: $('catalogMeta').textContent,
        page: $('pageLabel').textContent,
        count: $('resultCount').textContent,
        cards: document.querySelectorAll('#blueprintGrid .bp-card').length,
        empty: !$('blueprintEmpty').hidden,
        pager: [$('btnPrevPage').disabled, $('btnNextPage').disabled],
        legality: [...$('fltLegality').options].map((o) => o.value),
        contractors: $('fltContractor').options.length,
      };
    });
    assert.deepEqual(seen, {
      meta: 'Catalog failed to load',
      page: 'Page 1 of 1',
      count: '0 results',
      cards: 0,
      empty: true,
      pager: [true, true],
      legality: ['', 'Lawful', 'Unlawful'],
      contractors: 1,
    }, what);
    const logged = t.console.filter((line) => line.type === 'error' && line.text.startsWith('[vdr] recipe catalogue failed to load'));
    assert.equal(logged.length, 1, `${what}: ${JSON.stringify(t.console)}`);
    // The materials, the tracked list and the controls came after it.
    await t.page.click('#trackedGrid .tracked-card button:has-text("How to obtain")');
    assert.deepEqual((await obtainCard(t)).where, known.where, what);
    await t.page.click('#obtainClose');
    await t.page.click('#btnClose');
    await t.waitForInvoke('vdr_crafting_close');
    await t.close();
  }
});

test('a materials file that fails to load gives every material the stand-in card', async () => {
  const standIn = { name: known.name, where: '-', avail: 'Mixed — persistent and contract/event sources', notes: 'No bundled sourcing card for this name yet.' };
  for (const [what, reply] of FAILURES) {
    const t = await openWindow({ initScript: failingFetch('materials.json', reply) });
    await t.page.click('#trackedGrid .tracked-card button:has-text("How to obtain")');
    assert.deepEqual(await obtainCard(t), standIn, what);
    await t.page.click('#obtainClose');
    await t.page.click('#blueprintGrid .chip');
    assert.equal((await obtainCard(t)).notes, standIn.notes, `${what}: a blueprint chip`);
    assert.deepEqual(t.errors, []);
    await t.close();
  }
});

test('a status stored before the page is applied at start', async () => {
  const cases = [
    [{ visible: true, opacity: 50 }, ['flex', '0.5']],
    [{ visible: false, opacity: 20 }, ['none', '0.4']],
    [{ opacity: 'dim' }, ['flex', '']],
  ];
  for (const [status, shown] of cases) {
    const t = await openWindow({ initScript: `window.__vdrCraftingLast = ${JSON.stringify(status)};` });
    const seen = await t.page.evaluate(() => [document.getElementById('shell').style.display, document.documentElement.style.opacity]);
    assert.deepEqual(seen, shown, JSON.stringify(status));
    await t.close();
  }
});

test('a window opened after the last refinery event draws the yield of its status from the first drawing on', async () => {
  const record = `window.__chipsDrawn = [];
new MutationObserver(() => {
  for (const chip of document.querySelectorAll('#trackedGrid .chip-qty')) window.__chipsDrawn.push(chip.textContent);
}).observe(document, { childList: true, subtree: true });`;
  const status = { visible: true, yieldPct: 95 };
  const t = await openWindow({ initScript: `window.__vdrCraftingLast = ${JSON.stringify(status)};\n${record}` });
  assert.equal(await chipText(t), '0 / 3.158 raw');
  assert.deepEqual([...new Set(await t.page.evaluate(() => window.__chipsDrawn))], ['0 / 3.158 raw']);
  // A later status says the yield again (another opening); one without it keeps it.
  await t.fire('vdr-crafting', { visible: true, yieldPct: 55 });
  assert.equal(await chipText(t), '0 / 5.455 raw');
  await t.fire('vdr-crafting', { visible: true });
  assert.equal(await chipText(t), '0 / 5.455 raw');
  await t.close();
});

test('a refinery yield above 0 redraws the tracked needs; others are ignored', async () => {
  const t = await openWindow();
  assert.equal(await chipText(t), '0 / 4 raw');
  const events = [
    [{ yieldPct: 55, method: 'harlow' }, '0 / 5.455 raw'],
    [{ yieldPct: 0 }, '0 / 5.455 raw'],
    [{ yieldPct: -5 }, '0 / 5.455 raw'],
    [{ yieldPct: 'lots' }, '0 / 5.455 raw'],
    [{ yieldPct: '95' }, '0 / 3.158 raw'],
  ];
  for (const [payload, chip] of events) {
    await t.fire('vdr-refinery', payload, 'main');
    assert.equal(await chipText(t), chip, JSON.stringify(payload));
  }
  await t.close();
});

test('each event counts only from the windows that may send it', async () => {
  const t = await openWindow();
  const list = [{ ...TRACKED[0], trackId: 'b:1:bbbbb', name: 'Made up' }];
  await checkSenders(t, [
    { event: 'vdr-crafting', payload: { visible: false, opacity: 50 }, from: [null] },
    { event: 'vdr-crafting-tracked-data', payload: JSON.stringify(list), from: [null] },
    { event: 'vdr-refinery', payload: { yieldPct: 55 }, from: ['main'] },
  ]);
  await t.close();
});
