// The zone maps on screens of two pixels per CSS pixel, however the desktop gets there:
// the mini map and the HUD's thumbnails choose their pictures by the screen's pixels,
// which in WebKitGTK scaled by Xft.dpi alone are not devicePixelRatio.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ENGINE, startHarness } from '../support/harness.mjs';
import { apply } from '../hud/hud.mjs';

// Chromium stands in for both with its device scale factor.
const SCREENS = ENGINE === 'webkit' ? [['Xft.dpi 192', { xftDpi: 192 }], ['GDK_SCALE 2', { gdkScale: 2 }]] : [['a scale of 2', { gdkScale: 2 }]];

const PLAN = { title: 'Checkmate', image: './maps/checkmate.webp', half: './maps/checkmate-half.webp', credits: '' };
const MAP_WINDOW = { width: 380, height: 380 };

const applyMap = (t, status) => t.page.evaluate((s) => window.__vdrApplyOpsMap(s), status);
const shownAtFit = async (t, status) => {
  await applyMap(t, status);
  await t.page.waitForFunction(() => {
    const drawn = [...document.querySelectorAll('#stage img')].filter((i) => !i.hidden);
    return drawn.every((i) => i.complete && i.naturalWidth > 0) && document.getElementById('zoomLabel').textContent === '35%';
  });
};
const viewportRect = (t) =>
  t.page.evaluate(() => {
    const r = document.getElementById('viewport').getBoundingClientRect();
    return [Math.ceil(r.left), Math.ceil(r.top), Math.floor(r.width), Math.floor(r.height)];
  });

// The share of pixels of two shots that differ visibly.
function differing(a, b) {
  assert.deepEqual([a.width, a.height], [b.width, b.height]);
  let count = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    const d = Math.max(Math.abs(a.data[i] - b.data[i]), Math.abs(a.data[i + 1] - b.data[i + 1]), Math.abs(a.data[i + 2] - b.data[i + 2]));
    if (d > 32) count += 1;
  }
  return count / (a.width * a.height);
}

const thumbPictures = (t) =>
  t.page.evaluate(() => [...document.querySelectorAll('.map-thumb img')].map((i) => i.getAttribute('src')));
const everyThumbLoaded = () =>
  [...document.querySelectorAll('.map-thumb img')].every((i) => i.complete && i.naturalWidth > 0);

for (const [screenName, screen] of SCREENS) {
  describe(`on a screen of ${screenName}`, () => {
    let h;
    before(async () => {
      h = await startHarness(screen);
    });
    after(() => h.stop());

    test('the mini map at its fit of 35 % (70 % on the screen) draws the full picture over the copy, as sharp as the full picture alone', async () => {
      const plan = await h.open('map.html', { viewport: MAP_WINDOW });
      await shownAtFit(plan, PLAN);
      await plan.page.waitForFunction((image) => {
        const detail = document.getElementById('mapDetail');
        return !detail.hidden && detail.getAttribute('src') === image && detail.complete && detail.naturalWidth === 4096;
      }, PLAN.image);
      const full = await h.open('map.html', { viewport: MAP_WINDOW });
      await shownAtFit(full, { ...PLAN, half: undefined });
      const rect = await viewportRect(plan);
      const share = differing(await plan.pixels(rect), await full.pixels(rect));
      assert.ok(share < 0.002, `${(share * 100).toFixed(2)} % of the pixels differ from the full picture's`);
      await plan.close();
      await full.close();
    });

    test("the HUD's grid draws the copy at half the width where a small copy would be enlarged, and the small copy again where it suffices", async () => {
      const t = await h.open('ops-hud.html', { viewport: { width: 960, height: 1184 } });
      await apply(t, { compact: false });
      await t.page.evaluate(() => document.querySelector('button[data-tab="maps"]').click());
      const plans = ['checkmate', 'orb', 'ruin', 'superv', 'exec'];
      const placeholder = './maps/placeholder-cz-overview.svg';
      // HUD size 1.6: thumbnails about 460 CSS pixels wide, 920 on the screen, for small copies of 544.
      await t.page.waitForFunction(
        (want) => JSON.stringify([...document.querySelectorAll('.map-thumb img')].map((i) => i.getAttribute('src'))) === want,
        JSON.stringify([...plans.map((p) => `./maps/${p}-half.webp`), placeholder]),
      );
      await t.page.waitForFunction(everyThumbLoaded);
      // HUD size 0.7: about 190 CSS pixels, 380 on the screen.
      await t.resize(420, 518);
      await t.page.waitForFunction(
        (want) => JSON.stringify([...document.querySelectorAll('.map-thumb img')].map((i) => i.getAttribute('src'))) === want,
        JSON.stringify([...plans.map((p) => `./maps/${p}-thumb.webp`), placeholder]),
      );
      assert.equal((await thumbPictures(t)).length, 6);
      await t.close();
    });
  });
}
