// What the control panel shows of its selects and of the Screen Layout section, and the
// scrollbars of the pages that scroll.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { ENGINE, startHarness } from '../support/harness.mjs';
import { publishRuns } from './panel.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const SELECTS = ['selCraftTrackedTextColor', 'selRefinery', 'selLayoutProfile', 'selAfkStyle'];

test('every select is drawn by the page: black, dim-gold border, light text, its own arrow', async () => {
  const t = await h.open('index.html');
  await publishRuns(t, 1);
  const looks = await t.page.evaluate((ids) => {
    const look = (el) => {
      const s = getComputedStyle(el);
      return {
        appearance: s.appearance,
        background: s.backgroundColor,
        border: s.borderTopColor,
        color: s.color,
        arrow: s.backgroundImage.startsWith('linear-gradient'),
      };
    };
    return Object.fromEntries(ids.map((id) => [id, look(document.getElementById(id))]));
  }, SELECTS);
  for (const id of SELECTS) {
    assert.deepEqual(
      looks[id],
      { appearance: 'none', background: 'rgb(0, 0, 0)', border: 'rgba(212, 175, 55, 0.35)', color: 'rgb(245, 239, 223)', arrow: true },
      id,
    );
  }
  await t.close();
});

test('the Screen Layout section: its help, plain ghost buttons for Save as and Delete, a hidden inline hint', async () => {
  const t = await h.open('index.html');
  await publishRuns(t, 1);
  const section = await t.page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const heading = [...document.querySelectorAll('h2')].find((el) => el.textContent === 'Screen Layout');
    const button = (id) => [$(id).textContent, getComputedStyle($(id)).backgroundColor];
    const status = $('layoutStatus');
    return {
      help: heading.nextElementSibling.innerText,
      buttons: ['btnEditLayout', 'btnSaveLayoutAs', 'btnDeleteLayout'].map(button),
      status: [status.className, status.hidden, getComputedStyle(status).color],
    };
  });
  assert.deepEqual(section, {
    help: 'Drag overlays on a grid. Positions save as percent of the monitor so 1080 and 1440 land in the same corner. HUD Lock (click-through) is separate.',
    buttons: [
      ['Edit layout', 'rgba(36, 28, 10, 0.95)'],
      ['Save as', 'rgba(0, 0, 0, 0)'],
      ['Delete', 'rgba(0, 0, 0, 0)'],
    ],
    status: ['hint-inline', true, 'rgba(232, 232, 232, 0.5)'],
  });
  await t.close();
});

// WebKitGTK's own overlay scrollbar takes no width and fades in and out at every move
// of the pointer, which keeps the page drawing for seconds after the player stops; the
// pages that scroll draw their own, which take their width.
test('the panel, the tracker list and the recipe window scroll with scrollbars of their own', { skip: ENGINE !== 'webkit' && 'the overlay scrollbar is WebKitGTK\'s' }, async () => {
  const panel = await h.open('index.html');
  await publishRuns(panel, 1);
  const panelBar = await panel.page.evaluate(() => window.innerWidth - document.documentElement.clientWidth);
  assert.equal(panelBar, 8);
  await panel.close();
  const cards = Array.from({ length: 30 }, (_, i) => ({ trackId: `c:${i}:abcde`, name: `Card ${i}`, qty: 1, overlayVisible: true,
    mats: [{ name: 'Iron', amount: 1, unit: 'SCU', done: false }] }));
  const tracker = await h.open('crafting-tracked.html', { viewport: { width: 340, height: 560 }, label: 'vdr-ops-crafting-tracked',
    answers: { vdr_crafting_tracked_get: JSON.stringify(cards) } });
  await tracker.waitForInvoke('vdr_crafting_tracked_get');
  await tracker.page.waitForFunction(() => document.querySelectorAll('#trackedGrid .entry').length === 30);
  const trackerBar = await tracker.page.evaluate(() => {
    const grid = document.getElementById('trackedGrid');
    return grid.offsetWidth - grid.clientWidth;
  });
  assert.equal(trackerBar, 4);
  await tracker.close();
  // The recipe window's result grid, in a window too low for one page of results.
  const recipes = await h.open('crafting.html', { viewport: { width: 900, height: 420 }, label: 'vdr-ops-crafting',
    answers: { vdr_crafting_tracked_get: '[]' } });
  await recipes.page.waitForFunction(() => document.querySelectorAll('#blueprintGrid .bp-name').length > 0);
  const recipeBar = await recipes.page.evaluate(() => {
    const grid = document.getElementById('blueprintGrid');
    return grid.scrollHeight > grid.clientHeight ? grid.offsetWidth - grid.clientWidth : 'no overflow';
  });
  assert.equal(recipeBar, 8);
  await recipes.close();
});
