// The HUD's CZ Maps tab: thumbnails from the manifest, what a click sends, and the
// fallbacks for a missing manifest or missing entry fields.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { startHarness } from '../support/harness.mjs';
import { apply, openHud, run, text } from './hud.mjs';

const manifest = JSON.parse(readFileSync(new URL('../../../web/maps/manifest.json', import.meta.url), 'utf8'));

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

// Replaces the manifest that the page fetches (a JSON value, or null for a failed fetch).
const manifestScript = (value) => `{
  const realFetch = window.fetch.bind(window);
  window.fetch = (url, options) => String(url).includes('maps/manifest.json')
    ? (${JSON.stringify(value)} === null ? Promise.reject(new TypeError('offline'))
       : Promise.resolve(new Response(${JSON.stringify(JSON.stringify(value))}, { headers: { 'content-type': 'application/json' } })))
    : realFetch(url, options);
}`;

const thumbs = (t) =>
  t.page.evaluate(() =>
    [...document.querySelectorAll('#mapThumbGrid .map-thumb')].map((b) => ({
      caption: b.querySelector('span').textContent,
      alt: b.querySelector('img').alt,
      src: b.querySelector('img').getAttribute('src'),
    })),
  );

const mapOpens = async (t) => (await t.invokes('vdr_map_open')).map((e) => e.args);

const everyPictureLoaded = () =>
  document.querySelectorAll('.map-thumb img').length === 6 &&
  [...document.querySelectorAll('.map-thumb img')].every((i) => i.complete && i.naturalWidth > 0);

describe('CZ Maps tab', () => {
  test('draws one thumbnail per manifest entry, every picture loads, and a click opens the mini map', async () => {
    const t = await openHud(h);
    await run(t);
    await t.page.click('button[data-tab="maps"]');
    await t.page.waitForFunction(everyPictureLoaded);
    assert.deepEqual(
      await thumbs(t),
      manifest.maps.map((m) => ({ caption: m.title, alt: m.title, src: m.thumb })),
    );
    // The plans' small copies are what is decoded, not the full pictures.
    const widths = await t.page.evaluate(() => [...document.querySelectorAll('.map-thumb img')].map((i) => i.naturalWidth));
    assert.deepEqual(widths, [544, 544, 544, 544, 544, 960]);
    assert.equal(await text(t, 'mapCredits'), manifest.maps[0].credits);

    const last = manifest.maps[5];
    await t.page.click('.map-thumb >> nth=5');
    assert.equal(await text(t, 'mapCredits'), last.credits);
    assert.deepEqual(await mapOpens(t), [{ status: { title: last.title, image: last.image, credits: last.credits } }]);
    await t.close();
  });

  test('a hidden tab or window lets go of its decoded pictures: each thumbnail loads its own address again, and every picture draws again and opens the mini map', async () => {
    const t = await openHud(h);
    await run(t);
    await t.page.click('button[data-tab="maps"]');
    await t.page.waitForFunction(everyPictureLoaded);
    await t.page.evaluate(() => {
      window.__loadsWhileHidden = [];
      for (const img of document.querySelectorAll('.map-thumb img'))
        img.addEventListener('load', () => window.__loadsWhileHidden.push(img.getAttribute('src')));
    });

    await t.page.click('button[data-tab="hangar"]');
    await t.page.waitForFunction(() => window.__loadsWhileHidden.length === 6);
    assert.deepEqual(await t.page.evaluate(() => window.__loadsWhileHidden), manifest.maps.map((m) => m.thumb));
    assert.deepEqual((await thumbs(t)).map((x) => x.src), manifest.maps.map((m) => m.thumb));

    await t.page.click('button[data-tab="maps"]');
    await t.page.waitForFunction(everyPictureLoaded);
    // The window hidden while the tab shows.
    await t.page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await t.page.waitForFunction(() => window.__loadsWhileHidden.length === 12);
    await t.page.waitForFunction(everyPictureLoaded);
    const first = manifest.maps[0];
    await t.page.click('.map-thumb >> nth=0');
    assert.deepEqual(await mapOpens(t), [
      { status: { title: first.title, image: first.image, half: first.half, credits: first.credits } },
    ]);
    await t.close();
  });

  test('an entry without title or credits opens as "MAP" with empty credits, one without a small copy shows its picture; texts stay text', async () => {
    const value = {
      maps: [
        { id: 'a', image: './maps/orb.webp' },
        { id: 'b', title: '<b>Bold</b>', image: './maps/exec.webp', thumb: './maps/exec-thumb.webp', credits: '<i>c</i>' },
      ],
    };
    const t = await openHud(h, { initScript: manifestScript(value) });
    await run(t);
    await t.page.click('button[data-tab="maps"]');
    await t.page.waitForSelector('.map-thumb');
    assert.equal(await text(t, 'mapCredits'), '');
    await t.page.click('.map-thumb >> nth=0');
    await t.page.click('.map-thumb >> nth=1');
    assert.deepEqual(await mapOpens(t), [
      { status: { title: 'MAP', image: './maps/orb.webp', credits: '' } },
      { status: { title: '<b>Bold</b>', image: './maps/exec.webp', credits: '<i>c</i>' } },
    ]);
    assert.deepEqual((await thumbs(t)).map((x) => [x.caption, x.src]), [
      ['', './maps/orb.webp'],
      ['<b>Bold</b>', './maps/exec-thumb.webp'],
    ]);
    assert.equal(await t.page.evaluate(() => document.querySelectorAll('#mapThumbGrid b, #mapThumbGrid i').length), 0);
    assert.equal(await text(t, 'mapCredits'), '<i>c</i>');
    await t.close();
  });

  for (const [name, value] of [
    ['fails to load', null],
    ['lists no maps', { maps: [] }],
    ['has no list', { other: 1 }],
  ]) {
    test(`a manifest that ${name} shows the reinstall hint`, async () => {
      const t = await openHud(h, { initScript: manifestScript(value) });
      await run(t);
      await t.page.waitForSelector('#mapThumbGrid .hint', { state: 'attached' });
      assert.equal(await text(t, 'mapThumbGrid'), 'No maps found — reinstall or check the maps folder.');
      assert.equal(await text(t, 'mapCredits'), '');
      await t.close();
    });
  }

  test('thumbnails do nothing while the HUD is locked', async () => {
    const t = await openHud(h);
    await run(t);
    await apply(t, { interactive: false });
    await t.page.click('button[data-tab="maps"]');
    await t.page.waitForSelector('.map-thumb');
    await t.page.click('.map-thumb >> nth=2');
    assert.deepEqual(await mapOpens(t), []);
    assert.equal(await text(t, 'mapCredits'), manifest.maps[0].credits);
    await t.close();
  });
});
