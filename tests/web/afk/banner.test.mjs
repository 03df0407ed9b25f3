// The AFK banner page: its apply rules, a status stored before the page loaded, the
// event road and its two looks.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startHarness } from '../support/harness.mjs';
import { checkSenders } from '../support/senders.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const BAND = { width: 1280, height: 160 };
const openBanner = (options = {}) => h.open('afk-banner.html', { viewport: BAND, label: 'vdr-afk-banner', ...options });

function view(t) {
  return t.page.evaluate(() => {
    const b = document.getElementById('banner');
    // (The pulse's own classes follow the compositor: the last test.)
    const classes = [...b.classList].filter((c) => c !== 'no-compositor' && c !== 'window-pulse').join(' ');
    return { classes, msg: document.getElementById('msg').textContent, shown: getComputedStyle(b).display !== 'none' };
  });
}

test('apply rules: visibility, message and style', async () => {
  const t = await openBanner();
  const cases = [
    [{ visible: true, message: 'PLAYER IS CURRENTLY AFK', style: 'banner' }, { classes: 'on', msg: 'PLAYER IS CURRENTLY AFK', shown: true }],
    [{ visible: true }, { classes: 'on', msg: 'PLAYER IS CURRENTLY AFK', shown: true }],
    [{ visible: true, message: 'back in <b>5</b>' }, { classes: 'on', msg: 'BACK IN <B>5</B>', shown: true }],
    [{ visible: true, message: '' }, { classes: 'on', msg: 'PLAYER IS CURRENTLY AFK', shown: true }],
    [{ visible: true, style: 'SUBTLE' }, { classes: 'on subtle', msg: 'PLAYER IS CURRENTLY AFK', shown: true }],
    [{ visible: true, style: ' subtle' }, { classes: 'on', msg: 'PLAYER IS CURRENTLY AFK', shown: true }],
    [{ visible: false, style: 'subtle' }, { classes: 'subtle', msg: 'PLAYER IS CURRENTLY AFK', shown: false }],
    [{ visible: 'yes', message: 42 }, { classes: 'on', msg: 'PLAYER IS CURRENTLY AFK', shown: true }],
    [{}, { classes: '', msg: 'PLAYER IS CURRENTLY AFK', shown: false }],
  ];
  for (const [status, want] of cases) {
    await t.page.evaluate((s) => window.__vdrApplyAfkBanner(s), status);
    assert.deepEqual(await view(t), want, JSON.stringify(status));
    assert.deepEqual(await t.page.evaluate(() => window.__vdrAfkBannerLast), status);
  }
  await t.page.evaluate(() => window.__vdrApplyAfkBanner());
  assert.deepEqual(await t.page.evaluate(() => window.__vdrAfkBannerLast), {});
  assert.deepEqual(t.errors, []);
  await t.close();
});

test('a hidden status hides the band even after the native show step marked it on', async () => {
  const t = await openBanner();
  await t.page.evaluate(() => document.getElementById('banner').classList.add('on'));
  await t.page.evaluate(() => window.__vdrApplyAfkBanner({ visible: false }));
  assert.equal((await view(t)).shown, false);
  await t.close();
});

test('a status stored before the page loaded is shown at load', async () => {
  const stored = { visible: true, message: 'brb', style: 'Subtle' };
  const t = await openBanner({ initScript: `window.__vdrAfkBannerLast = ${JSON.stringify(stored)};` });
  assert.deepEqual(await view(t), { classes: 'on subtle', msg: 'BRB', shown: true });
  await t.close();
});

test('statuses arrive by the banner event; an empty payload counts as {}', async () => {
  const t = await openBanner();
  assert.ok((await t.log()).some((e) => e.kind === 'listen' && e.name === 'vdr-afk-banner'));
  await t.fire('vdr-afk-banner', { visible: true, message: 'away' });
  assert.deepEqual(await view(t), { classes: 'on', msg: 'AWAY', shown: true });
  await t.fire('vdr-afk-banner', null);
  assert.deepEqual(await view(t), { classes: '', msg: 'PLAYER IS CURRENTLY AFK', shown: false });
  assert.deepEqual(await t.page.evaluate(() => window.__vdrAfkBannerLast), {});
  await t.close();
});

test('the band sits across the window and the subtle marker top left; clicks pass through', async () => {
  const t = await openBanner({ composited: false });
  const look = () =>
    t.page.evaluate(() => {
      const b = document.getElementById('banner');
      const r = b.getBoundingClientRect();
      const cs = getComputedStyle(b);
      return {
        left: r.left, width: r.width, middle: Math.round(r.top + r.height / 2), top: r.top,
        opacity: cs.opacity, animation: cs.animationName, color: cs.color,
        sub: getComputedStyle(document.getElementById('sub')).display,
        pointer: [document.body, b].map((e) => getComputedStyle(e).pointerEvents),
        background: getComputedStyle(document.body).backgroundColor,
      };
    });
  await t.page.evaluate(() => window.__vdrApplyAfkBanner({ visible: true, style: 'banner' }));
  const band = await look();
  assert.equal(band.left, 0);
  assert.equal(band.width, BAND.width);
  assert.equal(band.middle, Math.round(BAND.height * 0.42));
  assert.equal(band.animation, 'afk-pulse');
  assert.equal(band.color, 'rgb(245, 239, 223)');
  assert.equal(band.sub, 'block');
  assert.deepEqual(band.pointer, ['none', 'none']);
  assert.equal(band.background, 'rgba(0, 0, 0, 0)');

  await t.page.setViewportSize({ width: 1280, height: 720 });
  await t.page.evaluate(() => window.__vdrApplyAfkBanner({ visible: true, style: 'subtle' }));
  const subtle = await look();
  assert.equal(subtle.left, 18);
  assert.equal(subtle.top, 18);
  assert.equal(subtle.opacity, '0.4');
  assert.equal(subtle.animation, 'none');
  assert.equal(subtle.color, 'rgb(255, 59, 48)');
  assert.equal(subtle.sub, 'none');
  await t.close();
});

test('its status counts only from the native side', async () => {
  const t = await openBanner();
  await checkSenders(t, [{ event: 'vdr-afk-banner', payload: { visible: true, message: 'a text of the sender' }, from: [null] }]);
  await t.close();
});

// The band is repainted whole at each change of its opacity, so the pulse holds a few
// levels rather than changing at every frame; what the player sees stays: 0.92 at the
// start and end of each 2.4 s period, 1 at its middle, and nothing outside that range.
test('the band pulses from 0.92 to 1 and back every 2.4 s in a few held levels', async () => {
  const t = await openBanner({ composited: false });
  await t.page.evaluate(() => window.__vdrApplyAfkBanner({ visible: true, style: 'banner' }));
  const pulse = await t.page.evaluate(() => {
    const b = document.getElementById('banner');
    const [animation] = b.getAnimations();
    animation.pause();
    const at = (ms) => {
      animation.currentTime = ms;
      return Number(getComputedStyle(b).opacity);
    };
    const samples = [];
    for (let ms = 0; ms < 4800; ms += 10) samples.push(at(ms));
    return { duration: animation.effect.getComputedTiming().duration, iterations: animation.effect.getComputedTiming().iterations,
      samples, start: at(0), middle: at(1200), nextStart: at(2400), nextMiddle: at(3600) };
  });
  assert.equal(pulse.duration, 2400);
  assert.equal(pulse.iterations, Infinity);
  assert.deepEqual([pulse.start, pulse.middle, pulse.nextStart, pulse.nextMiddle], [0.92, 1, 0.92, 1]);
  assert.ok(pulse.samples.every((o) => o >= 0.92 - 1e-6 && o <= 1 + 1e-6), 'within 0.92 to 1');
  const changes = pulse.samples.filter((o, i) => i > 0 && Math.abs(o - pulse.samples[i - 1]) > 1e-6).length;
  // Two periods: rising and falling through a few levels each, not a change every sample.
  assert.ok(changes >= 4 && changes <= 12, `${changes} changes of opacity over two periods`);
  assert.ok(new Set(pulse.samples.map((o) => o.toFixed(3))).size >= 3, 'more than an on-off blink');
  await t.close();
});

// Under a compositor the window pulses, through the same levels at the same times,
// and the page's band holds still: the compositor fades the window without a frame
// of the page.
test('under a compositor the window pulses instead of the band, while the band shows', async () => {
  const LEVELS = [0.92, 0.96, 1, 1, 0.96, 0.92];
  const t = await openBanner();
  const opacities = async () => (await t.log()).filter((e) => e.kind === 'opacity').map((e) => e.value);
  const animation = () => t.page.evaluate(() => getComputedStyle(document.getElementById('banner')).animationName);
  const shadow = () => t.page.evaluate(() => getComputedStyle(document.getElementById('banner')).boxShadow);
  await t.waitFor((log) => log.some((e) => e.kind === 'app' && e.call === 'isComposited'), 'the question');
  await t.page.evaluate(() => window.__vdrApplyAfkBanner({ visible: true, style: 'banner' }));
  const started = Date.now();
  await t.waitFor((log) => log.filter((e) => e.kind === 'opacity').length >= 7, 'a period and a step of the pulse', 6000);
  const elapsed = Date.now() - started;
  assert.deepEqual((await opacities()).slice(0, 7), [...LEVELS, LEVELS[0]]);
  assert.ok(elapsed >= 2200 && elapsed < 4000, `a period took ${elapsed} ms`);
  assert.equal(await animation(), 'none');
  assert.notEqual(await shadow(), 'none');

  // Hidden, or the subtle marker: the window is whole again and stays so.
  for (const status of [{ visible: false }, { visible: true, style: 'subtle' }]) {
    await t.page.evaluate((s) => window.__vdrApplyAfkBanner(s), status);
    await t.page.evaluate(() => window.__vdrApplyAfkBanner({ visible: true, style: 'banner' }));
    await t.page.evaluate((s) => window.__vdrApplyAfkBanner(s), status);
    const count = (await opacities()).length;
    assert.equal((await opacities()).at(-1), 1, JSON.stringify(status));
    await new Promise((resolve) => setTimeout(resolve, 900));
    assert.equal((await opacities()).length, count, `the window still pulses for ${JSON.stringify(status)}`);
  }

  // The compositor goes: the band pulses itself again, without the shadow that the
  // window, cut to the band's box, would never show.
  await t.page.evaluate(() => window.__vdrApplyAfkBanner({ visible: true, style: 'banner' }));
  await t.fire('vdr-compositor', false);
  assert.equal((await opacities()).at(-1), 1);
  assert.equal(await animation(), 'afk-pulse');
  assert.equal(await shadow(), 'none');
  assert.deepEqual(t.errors, []);
  await t.close();
});
