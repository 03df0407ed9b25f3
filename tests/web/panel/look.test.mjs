// What the control panel shows of its selects.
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
