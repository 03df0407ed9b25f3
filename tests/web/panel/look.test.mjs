// What the control panel shows of its selects and of the Screen Layout section.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startHarness } from '../support/harness.mjs';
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
