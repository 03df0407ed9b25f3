// The HUD's crafting tab: the native list drawn, and the whole list each edit sends.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { reject, startHarness } from '../support/harness.mjs';
import { listChanges, watchList } from '../support/drawing.mjs';
import { openHud, run } from './hud.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const LIST = [
  {
    trackId: 'a:1:aaaaa',
    name: 'First',
    qty: 2,
    craftTimeSec: 90,
    missions: 3,
    future: { kept: true },
    mats: [
      { name: 'Iron', amount: 3, unit: 'SCU', done: false, haveRaw: 1.23456 },
      { name: 'Tin', amount: 1, unit: 'SCU', done: true },
    ],
  },
  { trackId: 'b:1:bbbbb', name: 'Second', qty: 1, craftTimeSec: 60, overlayVisible: false, mats: [{ name: 'Gold', amount: 6, unit: 'SCU' }] },
];
const card = (n) => `#craftTrackedList .craft-card:nth-child(${n})`;

async function openTab(answers = {}, list = LIST, options = {}) {
  const t = await openHud(h, { answers: { vdr_crafting_tracked_get: JSON.stringify(list), ...answers }, ...options });
  await t.page.click('#tabs .tab[data-tab="crafting"]');
  await t.page.waitForFunction(() => document.querySelectorAll('#craftTrackedList .craft-card').length === 2);
  return t;
}

const sent = async (t) => (await t.invokes('vdr_crafting_tracked_set')).map((e) => JSON.parse(e.args.json));

function look(t) {
  return t.page.evaluate(() =>
    [...document.querySelectorAll('#craftTrackedList .craft-card')].map((c) => ({
      title: c.querySelector('.craft-title').textContent,
      meta: c.querySelector('.craft-meta').textContent,
      buttons: [...c.querySelectorAll('.craft-actions button')].map((b) => b.textContent),
      mats: [...c.querySelectorAll('.craft-mat')].map((m) => [m.querySelector('.chip').textContent, m.querySelector('input').checked]),
    })),
  );
}

test('the native list is drawn with stored raw amounts and needs at 75 %', async () => {
  const t = await openTab();
  assert.deepEqual(await look(t), [
    {
      title: 'First',
      meta: 'Qty 2 · 1m 30s · 3 missions',
      buttons: ['Hide from overlay', 'Remove'],
      mats: [['Iron  1.23456 / 4 raw', false], ['Tin  0 / 1.333 raw', true]],
    },
    { title: 'Second', meta: 'Qty 1 · 1m', buttons: ['Show on overlay', 'Remove'], mats: [['Gold  0 / 8 raw', false]] },
  ]);
  await t.fire('vdr-refinery', { yieldPct: 55 }, 'main');
  assert.equal((await look(t))[1].mats[0][0], 'Gold  0 / 10.909 raw');
  assert.equal(await t.page.isDisabled('#btnClearCraftTracked'), false);
  await t.close();
});

test('a tick, the overlay switch, Remove and Clear all each send the whole list as it stands', async () => {
  const t = await openTab();
  const withFirst = (over) => [{ ...LIST[0], overlayVisible: true, ...over }, LIST[1]];
  const ticked = { mats: [{ ...LIST[0].mats[0], done: true }, LIST[0].mats[1]] };
  const steps = [
    ['a click on a material row', `${card(1)} .craft-mat:nth-child(4)`, withFirst(ticked)],
    ['Hide from overlay', `${card(1)} .craft-actions button:nth-child(1)`, withFirst({ ...ticked, overlayVisible: false })],
    ['Remove', `${card(2)} .craft-actions button:nth-child(2)`, [{ ...LIST[0], ...ticked, overlayVisible: false }]],
    ['Clear all', '#btnClearCraftTracked', []],
  ];
  for (const [i, [what, selector, list]] of steps.entries()) {
    await t.page.click(selector);
    await t.waitForInvoke('vdr_crafting_tracked_set', i + 1);
    assert.deepEqual((await sent(t)).at(-1), list, what);
  }
  await run(t, 100);
  assert.equal((await sent(t)).length, steps.length, 'one list per edit');
  assert.equal(await t.page.isHidden('#craftTrackedEmpty'), false);
  assert.equal(await t.page.isDisabled('#btnClearCraftTracked'), true);
  await t.close();
});

// The HUD draws its own edit at once; the native broadcast then brings the same list
// twice, to every window and to the HUD by name.
test('a tick redraws the ticked card once, and the same list again draws nothing', async () => {
  const t = await openTab();
  await watchList(t, '#craftTrackedList');
  await t.page.click(`${card(1)} .craft-mat:nth-child(4)`);
  const [set] = await t.waitForInvoke('vdr_crafting_tracked_set');
  for (let i = 0; i < 2; i += 1) await t.fire('vdr-crafting-tracked-data', set.args.json);
  assert.deepEqual(await listChanges(t), { added: 1, removed: 1, inside: 0 });
  assert.deepEqual((await look(t))[0].mats.map((m) => m[1]), [true, true]);
  // A card kept from an earlier copy of the list still edits the list as it stands.
  await t.page.click(`${card(2)} .craft-mat`);
  const sets = await t.waitForInvoke('vdr_crafting_tracked_set', 2);
  assert.deepEqual(JSON.parse(sets[1].args.json).map((c) => c.mats.map((m) => m.done === true)), [[true, true], [true]]);
  await t.close();
});

test('an edit the native side could not save is undone and told in one line, until a save succeeds', async () => {
  const FULL = 'No space left on device (os error 28)';
  const t = await openTab({ vdr_crafting_tracked_set: reject(FULL) });
  const before = await look(t);
  const saveError = () => t.page.evaluate(() => {
    const line = document.getElementById('craftSaveError');
    return line.hidden ? null : line.textContent;
  });
  const edits = [
    ['a tick', `${card(1)} .craft-mat:nth-child(4)`],
    ['Remove', `${card(2)} .craft-actions button:nth-child(2)`],
  ];
  for (const [i, [what, selector]] of edits.entries()) {
    await t.page.click(selector);
    await t.waitForInvoke('vdr_crafting_tracked_set', i + 1);
    await run(t, 100);
    assert.equal(await saveError(t), `Could not save the change: ${FULL}. The list is shown as last saved.`, what);
    assert.deepEqual(await look(t), before, what);
  }
  await t.answer('vdr_crafting_tracked_set', null);
  await t.page.click(`${card(2)} .craft-actions button:nth-child(2)`);
  await t.waitForInvoke('vdr_crafting_tracked_set', 3);
  await run(t, 100);
  assert.equal(await saveError(t), null);
  assert.deepEqual((await sent(t)).at(-1), [{ ...LIST[0], overlayVisible: true }]);
  await t.close();
});

test('Remove on one of two cards without a trackId removes that card only', async () => {
  const keyless = LIST.map(({ trackId, ...c }) => c);
  const t = await openTab({}, keyless);
  await t.page.click(`${card(2)} .craft-actions button:nth-child(2)`);
  await t.waitForInvoke('vdr_crafting_tracked_set');
  assert.deepEqual((await sent(t)).at(-1), [{ ...keyless[0], overlayVisible: true }]);
  await t.close();
});

// Every need the tab ever drew, from the page's first drawing on.
const RECORD_CHIPS = `window.__chipsDrawn = [];
new MutationObserver(() => {
  for (const chip of document.querySelectorAll('#craftTrackedList .chip')) window.__chipsDrawn.push(chip.textContent);
}).observe(document, { childList: true, subtree: true });`;

test('a HUD page that loads after the publish draws the yield of the stored status from the start and opens the recipe window with it', async () => {
  const stored = { visible: true, interactive: true, yieldPct: 95 };
  const t = await openTab({}, LIST, { initScript: `window.__vdrOpsHudLast = ${JSON.stringify(stored)};\n${RECORD_CHIPS}` });
  assert.deepEqual((await look(t))[1].mats[0], ['Gold  0 / 6.316 raw', false]);
  const drawn = await t.page.evaluate(() => window.__chipsDrawn.filter((c) => c.startsWith('Gold')));
  assert.deepEqual([...new Set(drawn)], ['Gold  0 / 6.316 raw'], 'no other yield was ever drawn');
  // A status without a yield (the lock, the trading view) leaves it as it is.
  await t.fire('vdr-ops-hud', { interactive: false }, 'main');
  await t.fire('vdr-ops-hud', { yieldPct: 0 }, 'main');
  assert.equal((await look(t))[1].mats[0][0], 'Gold  0 / 6.316 raw');
  await t.page.click('#btnOpenCrafting');
  const calls = await t.waitForInvoke('vdr_crafting_open');
  assert.deepEqual(calls[0].args, { status: { visible: true, yieldPct: 95 } });
  await t.close();
});
