// The mini map's empty view, as the control panel's toggle opens it: the hint alone.
// An engine may draw an image element without a picture as its alt text.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startHarness } from '../support/harness.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const PANEL_STATUS = { visible: true, opacity: 80, scale: 1, title: 'CZ Mini Map' };
const THUMB = { title: 'Supervisor Outposts (TOLV-WARDNEX)', image: './maps/superv.webp', credits: 'Pictures by us' };

test('no picture element is drawn before the first picture, so none shows its alt text over the hint', async () => {
  const t = await h.open('map.html', { viewport: { width: 380, height: 380 } });
  const drawnPictures = () =>
    t.page.evaluate(() => [...document.querySelectorAll('#frame img')].filter((i) => i.getClientRects().length > 0).map((i) => i.id));
  await t.fire('vdr-map', PANEL_STATUS);
  assert.deepEqual(await drawnPictures(), []);
  await t.page.evaluate((s) => window.__vdrApplyOpsMap(s), THUMB);
  await t.page.waitForFunction(() => {
    const img = document.getElementById('mapImg');
    return img.complete && img.naturalWidth > 0;
  });
  assert.deepEqual(await drawnPictures(), ['mapImg']);
  await t.close();
});
