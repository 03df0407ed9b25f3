// The recipe window page on the generated catalogue: search, filters, pages, the
// "How to obtain" dialog, Add and the tracked list shared through the broadcast.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { pending, startHarness } from '../support/harness.mjs';

const catalog = JSON.parse(readFileSync(new URL('../../../web/crafting/recipes.json', import.meta.url), 'utf8'));
const VIEWPORT = { width: 1280, height: 900 };

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const view = (t) =>
  t.page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    return {
      meta: $('catalogMeta').textContent,
      names: [...document.querySelectorAll('#blueprintGrid .bp-name')].map((n) => n.textContent),
      page: $('pageLabel').textContent,
      count: $('resultCount').textContent,
      prev: $('btnPrevPage').disabled,
      next: $('btnNextPage').disabled,
      empty: !$('blueprintEmpty').hidden,
      tracked: [...document.querySelectorAll('#trackedGrid .tc-name')].map((n) => n.textContent),
      addDisabled: [...document.querySelectorAll('#blueprintGrid .add')].every((b) => b.disabled),
    };
  });

async function openWindow(options = {}) {
  const t = await h.open('crafting.html', { viewport: VIEWPORT, label: 'vdr-ops-crafting', ...options });
  await t.page.waitForFunction(() => document.getElementById('catalogMeta').textContent !== 'Loading catalog…');
  return t;
}

async function ready(t) {
  await t.page.waitForFunction(() => [...document.querySelectorAll('#blueprintGrid .add')].some((b) => !b.disabled));
}

async function search(t, text) {
  await t.page.fill('#searchInput', text);
  await t.page.press('#searchInput', 'Enter');
}

describe('search, filters and pages', () => {
  test('the whole catalogue in file order, then a query, filters and Clear', async () => {
    const t = await openWindow({ answers: { vdr_crafting_tracked_get: '[]' } });
    await ready(t);
    let v = await view(t);
    assert.equal(v.meta, `1589 blueprints · ${catalog.gameVersion}`);
    assert.deepEqual(v.names, catalog.recipes.slice(0, 12).map((r) => r.name));
    assert.equal(v.page, `Page 1 of ${Math.ceil(1589 / 12)}`);
    assert.equal(v.count, '1589 results');
    assert.equal(v.prev, true);

    const target = catalog.recipes[700];
    await search(t, target.name.toUpperCase());
    v = await view(t);
    assert.equal(v.names[0], target.name);
    assert.equal(v.page.startsWith('Page 1 of'), true);

    // Typing alone changes nothing; Apply does.
    await t.page.fill('#searchInput', 'zzzz-no-such-recipe');
    assert.equal((await view(t)).names[0], target.name);
    await t.page.click('#btnApplyFilters');
    v = await view(t);
    assert.deepEqual([v.names, v.page, v.count, v.prev, v.next, v.empty], [[], 'Page 1 of 1', '0 results', true, true, true]);

    await t.page.click('#btnClearFilters');
    await t.page.selectOption('#fltLegality', 'Unlawful');
    await t.page.click('#btnApplyFilters');
    const unlawful = catalog.recipes.filter((r) => r.hasUnlawful || r.lawful === false);
    v = await view(t);
    assert.equal(v.count, `${unlawful.length} results`);
    assert.deepEqual(v.names, unlawful.slice(0, 12).map((r) => r.name));

    await t.page.click('#btnNextPage');
    assert.deepEqual((await view(t)).names, unlawful.slice(12, 24).map((r) => r.name));
    await t.page.click('#btnClearFilters');
    v = await view(t);
    assert.deepEqual([v.count, v.page.startsWith('Page 1 of')], ['1589 results', true]);
    assert.deepEqual(t.errors, []);
    await t.close();
  });

  test('a chip opens the sourcing card, Escape and the backdrop close it', async () => {
    const t = await openWindow({ answers: { vdr_crafting_tracked_get: '[]' } });
    await ready(t);
    const first = catalog.recipes[0].ingredients[0];
    await t.page.click('#blueprintGrid .chip');
    const dialog = () =>
      t.page.evaluate(() => ({
        shown: !document.getElementById('obtainModal').hidden,
        name: document.getElementById('obtainName').textContent,
      }));
    assert.deepEqual(await dialog(), { shown: true, name: first.name });
    await t.page.keyboard.press('Escape');
    assert.equal((await dialog()).shown, false);
    await t.page.click('#blueprintGrid .chip');
    await t.page.mouse.click(5, 5);
    assert.equal((await dialog()).shown, false);
    await t.close();
  });
});

describe('closing and opening again', () => {
  test('keep the search text, the filters, the page and the quantity', async () => {
    const t = await openWindow({ answers: { vdr_crafting_tracked_get: '[]' } });
    await ready(t);
    await t.page.selectOption('#fltLegality', 'Unlawful');
    await t.page.click('#btnApplyFilters');
    await t.page.click('#btnNextPage');
    await t.page.fill('#searchInput', 'typed, not applied');
    await t.page.fill('#addQty', '4');
    const form = () =>
      t.page.evaluate(() => ({
        search: document.getElementById('searchInput').value,
        legality: document.getElementById('fltLegality').value,
        qty: document.getElementById('addQty').value,
      }));
    const before = [await view(t), await form()];
    await t.page.click('#btnClose');
    await t.waitForInvoke('vdr_crafting_close');
    // Opening again delivers the status both ways.
    await t.fire('vdr-crafting', { visible: true });
    await t.page.evaluate(() => window.__vdrApplyCrafting({ visible: true }));
    assert.deepEqual([await view(t), await form()], before);
    assert.equal(before[0].page.startsWith('Page 2 of'), true);
    await t.close();
  });
});

describe('the tracked list', () => {
  test('Add waits for the stored list, then puts a card in front and sends the whole list', async () => {
    const stored = [{ trackId: 'old:1:aaaaa', recipeId: 'x', name: 'Stored card', qty: 1, mats: [] }];
    const t = await openWindow({ answers: { vdr_crafting_tracked_get: pending() } });
    assert.equal((await view(t)).addDisabled, true);
    await t.page.evaluate(() => document.querySelector('#blueprintGrid .add').click());
    assert.equal((await t.invokes('vdr_crafting_tracked_set')).length, 0);
    await t.settle('vdr_crafting_tracked_get', JSON.stringify(stored));
    await ready(t);
    await t.page.fill('#addQty', '3');
    await t.page.click('#blueprintGrid .add');
    const [set] = await t.waitForInvoke('vdr_crafting_tracked_set');
    const sent = JSON.parse(set.args.json);
    assert.deepEqual(sent.map((c) => c.name), [catalog.recipes[0].name, 'Stored card']);
    assert.equal(sent[0].qty, 3);
    assert.deepEqual((await view(t)).tracked, [catalog.recipes[0].name, 'Stored card']);
    assert.equal(await t.page.evaluate(() => localStorage.getItem('vdr.crafting.tracked.v1')), set.args.json);
    await t.close();
  });

  test('a broadcast from another window replaces the list; hostile texts stay text', async () => {
    const t = await openWindow({ answers: { vdr_crafting_tracked_get: '[]' } });
    await ready(t);
    const hostile = '<img src=x onerror="window.__owned=1">';
    const list = [
      7,
      null,
      { trackId: 'a', name: hostile, qty: 2, mats: 'not a list' },
      { trackId: 'b', name: 'Second', qty: 1, mats: [{ name: hostile, amount: 3, unit: 'cSCU', obtain: hostile }, 5] },
    ];
    await t.fire('vdr-crafting-tracked-data', JSON.stringify(list));
    await t.page.waitForFunction(() => document.querySelectorAll('#trackedGrid .tracked-card').length === 2);
    const v = await view(t);
    assert.deepEqual(v.tracked, [hostile, 'Second']);
    assert.equal(await t.page.evaluate(() => document.querySelectorAll('#trackedGrid img').length), 0);
    assert.equal(await t.page.evaluate(() => window.__owned), undefined);
    // A tick sends the whole list of cards; what is not a card was dropped on reading.
    await t.page.click('#trackedGrid .tracked-card:nth-child(2) input[type=checkbox]');
    const [set] = await t.waitForInvoke('vdr_crafting_tracked_set');
    const sent = JSON.parse(set.args.json);
    assert.deepEqual(sent.map((c) => c.trackId), ['a', 'b']);
    assert.deepEqual(sent[1].mats, [{ ...list[3].mats[0], done: true }, 5]);
    await t.fire('vdr-crafting-tracked-data', 42);
    await t.page.waitForFunction(() => !document.getElementById('trackedEmpty').hidden);
    assert.deepEqual(t.errors, []);
    await t.close();
  });
});
