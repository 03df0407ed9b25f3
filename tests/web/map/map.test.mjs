// The mini map page: statuses from the control panel and from thumbnails, fit, zoom
// limits, zoom about the pointer, drag, reset, close and Escape.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { reject, startHarness } from '../support/harness.mjs';
import { checkSenders } from '../support/senders.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const WINDOW = { width: 380, height: 380 };
const PANEL_STATUS = { visible: true, opacity: 80, scale: 1, title: 'CZ Mini Map' };
const THUMB = { title: 'Supervisor Outposts (TOLV-WARDNEX)', image: './maps/superv.webp', credits: 'Pictures by us' };

const openMap = (options = {}) => h.open('map.html', { viewport: WINDOW, ...options });
const applyMap = (t, status) => t.page.evaluate((s) => window.__vdrApplyOpsMap(s), status);

function view(t) {
  return t.page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const frame = $('frame');
    return {
      frame: frame.getAttribute('class') || '',
      shown: getComputedStyle(frame).display !== 'none',
      title: $('title').textContent,
      credits: $('credits').textContent,
      hint: $('emptyHint').textContent,
      hintShown: getComputedStyle($('emptyHint')).display !== 'none',
      zoom: $('zoomLabel').textContent,
      transform: $('stage').style.transform,
      src: $('mapImg').getAttribute('src'),
      opacity: document.documentElement.style.opacity,
    };
  });
}

async function showPicture(t, status) {
  await applyMap(t, status);
  await t.page.waitForFunction(() => {
    const img = document.getElementById('mapImg');
    return img.complete && img.naturalWidth > 0;
  });
}

const pan = (transform) => /translate\((-?[\d.]+)px, (-?[\d.]+)px\)/.exec(transform).slice(1).map(Number);
const scale = (transform) => Number(/scale\(([\d.]+)\)/.exec(transform)[1]);

test('its status counts only from the native side', async () => {
  const t = await openMap({ label: 'vdr-ops-map' });
  await checkSenders(t, [{ event: 'vdr-map', payload: PANEL_STATUS, from: [null] }]);
  await t.close();
});

describe('statuses', () => {
  test('hidden until a status arrives; a control-panel status shows the empty view', async () => {
    const t = await openMap();
    assert.equal((await view(t)).shown, false);
    await t.fire('vdr-map', PANEL_STATUS);
    assert.deepEqual(await view(t), {
      frame: 'on empty',
      shown: true,
      title: 'CZ Mini Map',
      credits: '',
      hint: 'Click a CZ Maps thumbnail',
      hintShown: true,
      zoom: '100%',
      transform: 'translate(-50%, -50%) translate(0px, 0px) scale(1)',
      src: null,
      opacity: '0.8',
    });
    await t.close();
  });

  test('titles and credits fall back and are shown as text; opacity is clamped', async () => {
    const t = await openMap();
    const steps = [
      [{}, { title: 'Mini Map', credits: '', opacity: '' }],
      [{ opacity: 10 }, { title: 'Mini Map', credits: '', opacity: '0.4' }],
      [{ opacity: 'none' }, { title: 'Mini Map', credits: '', opacity: '0.4' }],
      [{ image: './maps/orb.webp', opacity: 250 }, { title: 'MAP', credits: '', opacity: '1' }],
      [{ image: './maps/orb.webp', title: '<b>T</b>', credits: '<i>by</i>' }, { title: '<b>T</b>', credits: '<i>by</i>', opacity: '1' }],
      [{ image: '', title: 'CZ Mini Map' }, { title: 'CZ Mini Map', credits: '', opacity: '1' }],
    ];
    for (const [status, expected] of steps) {
      await applyMap(t, status);
      const v = await view(t);
      assert.deepEqual({ title: v.title, credits: v.credits, opacity: v.opacity }, expected, JSON.stringify(status));
    }
    assert.equal(await t.page.evaluate(() => document.querySelectorAll('#frame b, #frame i').length), 0);
    await t.close();
  });

  test('a thumbnail shows its picture fitted at 35 %; a later control-panel status keeps the picture', async () => {
    const t = await openMap();
    await showPicture(t, THUMB);
    let v = await view(t);
    assert.deepEqual([v.frame, v.title, v.credits, v.hintShown, v.zoom], ['on', THUMB.title, THUMB.credits, false, '35%']);
    // The credits line ends before the first of the round buttons beside it.
    const [creditsEnd, buttonsStart] = await t.page.evaluate(() =>
      [document.getElementById('credits').getBoundingClientRect().right, document.getElementById('btnZoomOut').getBoundingClientRect().left]);
    assert.ok(creditsEnd < buttonsStart, `the credits end at ${creditsEnd}, the buttons start at ${buttonsStart}`);
    await t.page.click('#btnZoomIn');
    await applyMap(t, PANEL_STATUS);
    v = await view(t);
    assert.deepEqual([v.frame, v.title, v.credits, v.hintShown, v.src, v.zoom], ['on empty', 'CZ Mini Map', '', true, THUMB.image, '40%']);
    await t.close();
  });

  test('a hidden page lets go of its decoded picture: it loads again at its address and keeps its zoom and pan', async () => {
    const t = await openMap();
    await showPicture(t, THUMB);
    await t.page.click('#btnZoomIn');
    const before = await view(t);
    await t.page.evaluate(() => {
      window.__loadsWhileHidden = 0;
      document.getElementById('mapImg').addEventListener('load', () => (window.__loadsWhileHidden += 1));
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await t.page.waitForFunction(() => window.__loadsWhileHidden === 1);
    assert.deepEqual(await view(t), before);
    assert.equal(before.zoom, '40%');
    await t.close();
  });

  test("a plan with a copy at half its width draws the copy at the plan's size up to 50 % on screen; larger, the full picture lies over it until the view zooms out", async () => {
    const PLAN = { title: 'Checkmate', image: './maps/checkmate.webp', half: './maps/checkmate-half.webp' };
    const pictures = (t) =>
      t.page.evaluate(() => {
        const img = document.getElementById('mapImg');
        const detail = document.getElementById('mapDetail');
        return {
          zoom: document.getElementById('zoomLabel').textContent,
          src: img.getAttribute('src'),
          width: img.offsetWidth,
          detail: detail.hidden ? null : detail.getAttribute('src'),
          released: !detail.hidden || !detail.hasAttribute('src'),
        };
      });
    const detailDrawn = (t) =>
      t.page.waitForFunction(() => {
        const detail = document.getElementById('mapDetail');
        return !detail.hidden && detail.complete && detail.naturalWidth === 4096 && detail.offsetWidth === 4096;
      });
    const half = { src: PLAN.half, width: 4096, released: true };

    const t = await openMap();
    await showPicture(t, PLAN);
    assert.deepEqual(await pictures(t), { ...half, zoom: '35%', detail: null });
    for (let i = 0; i < 3; i += 1) await t.page.click('#btnZoomIn');
    assert.deepEqual(await pictures(t), { ...half, zoom: '53%', detail: PLAN.image });
    await detailDrawn(t);
    await t.page.click('#btnZoomOut');
    assert.deepEqual(await pictures(t), { ...half, zoom: '46%', detail: null });
    // A control-panel status keeps the picture; a plan without a copy draws its full picture.
    await applyMap(t, PANEL_STATUS);
    assert.deepEqual(await pictures(t), { ...half, zoom: '46%', detail: null });
    await showPicture(t, THUMB);
    assert.deepEqual(await pictures(t), { zoom: '35%', src: THUMB.image, width: 1080, detail: null, released: true });
    await t.close();
    // On a denser screen: dense-screens.test.mjs.
  });

  test('replays the stored status at start even when listening fails', async () => {
    const t = await openMap({
      initScript: `window.__vdrOpsMapLast = ${JSON.stringify({ title: 'Stored' })};`,
      failListen: { 'vdr-map': 'no events' },
    });
    const v = await view(t);
    assert.deepEqual([v.frame, v.title], ['on empty', 'Stored']);
    assert.deepEqual(t.errors, []);
    await t.close();
  });
});

describe('view', () => {
  test('fit follows the frame and the picture: min(vw/iw, vh/ih) x 0.98', async () => {
    const t = await openMap({ viewport: { width: 1400, height: 1400 } });
    await showPicture(t, THUMB);
    // Compass 1356 x 1334 for a picture of 1080 x 1033.
    const expected = Math.min(1356 / 1080, 1334 / 1033) * 0.98;
    const v = await view(t);
    assert.ok(Math.abs(scale(v.transform) - expected) < 1e-5, v.transform);
    assert.equal(v.zoom, `${Math.round(expected * 100)}%`);
    await t.close();
  });

  test('zoom stops at 35 % and 400 %; reset with no picture gives 400 %', async () => {
    const t = await openMap();
    await applyMap(t, PANEL_STATUS);
    await t.page.click('#btnReset');
    assert.equal((await view(t)).zoom, '400%');
    await t.page.click('#btnZoomIn');
    assert.equal((await view(t)).zoom, '400%');
    await showPicture(t, THUMB);
    for (let i = 0; i < 3; i++) await t.page.click('#btnZoomOut');
    assert.equal((await view(t)).zoom, '35%');
    for (let i = 0; i < 30; i++) await t.page.click('#btnZoomIn');
    assert.equal((await view(t)).zoom, '400%');
    await t.page.click('#btnReset');
    assert.equal((await view(t)).zoom, '35%');
    await t.close();
  });

  test('the wheel zooms about the pointer, which keeps its map point', async () => {
    const t = await openMap();
    await showPicture(t, THUMB);
    const pointer = { x: 120, y: 150 };
    const mapPoint = () =>
      t.page.evaluate(({ x, y }) => {
        const r = document.getElementById('mapImg').getBoundingClientRect();
        return [(x - r.left) / r.width, (y - r.top) / r.height];
      }, pointer);
    const before = await mapPoint();
    await t.page.mouse.move(pointer.x, pointer.y);
    await t.page.mouse.wheel(0, -100);
    await t.page.mouse.wheel(0, -100);
    await t.page.waitForFunction(() => document.getElementById('zoomLabel').textContent === '44%');
    assert.ok(Math.abs(scale((await view(t)).transform) - 0.35 * 1.12 * 1.12) < 1e-5);
    const after = await mapPoint();
    assert.ok(Math.abs(after[0] - before[0]) < 1e-3 && Math.abs(after[1] - before[1]) < 1e-3, `${before} -> ${after}`);
    await t.page.mouse.wheel(0, 100);
    await t.page.waitForFunction(() => document.getElementById('zoomLabel').textContent === '39%');
    await t.close();
  });

  test('dragging pans without limits and marks the viewport while it lasts', async () => {
    const t = await openMap();
    await showPicture(t, THUMB);
    await t.page.mouse.move(190, 180);
    await t.page.mouse.down();
    assert.equal(await t.page.evaluate(() => document.getElementById('viewport').className), 'is-dragging');
    await t.page.mouse.move(250, 100);
    await t.page.mouse.move(10, 5);
    await t.page.mouse.up();
    assert.deepEqual(pan((await view(t)).transform), [10 - 190, 5 - 180]);
    assert.equal(await t.page.evaluate(() => document.getElementById('viewport').className), '');
    await t.page.mouse.move(300, 300);
    assert.deepEqual(pan((await view(t)).transform), [-180, -175]);
    await t.close();
  });
});

describe('closing', () => {
  test('Escape while hidden does nothing; Escape or Close while shown hide and call vdr_map_close', async () => {
    const t = await openMap({ answers: { vdr_map_close: reject('gone') } });
    await t.page.keyboard.press('Escape');
    assert.deepEqual(await t.invokes('vdr_map_close'), []);
    await applyMap(t, PANEL_STATUS);
    await t.page.keyboard.press('Escape');
    assert.equal((await view(t)).shown, false);
    assert.equal((await t.invokes('vdr_map_close')).length, 1);
    await t.page.keyboard.press('Escape');
    assert.equal((await t.invokes('vdr_map_close')).length, 1);
    await applyMap(t, THUMB);
    await t.page.click('#btnClose');
    assert.equal((await view(t)).shown, false);
    assert.equal((await t.invokes('vdr_map_close')).length, 2);
    assert.deepEqual(t.errors, []);
    await t.close();
  });
});
