// The AFK band in each desktop's own sans-serif: the message and its sub line each
// on one line, and the band, its borders included, whole in its 160-pixel window on
// every screen width, whatever font the machine gives the page.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { DESKTOP_SANS_SERIF, onlyFontFamily } from '../support/fonts.mjs';
import { startHarness } from '../support/harness.mjs';

const BAND_HEIGHT = 160;
// The band spans the screen: 800 is the narrowest screen the overlays take, 1280 a
// 1920-pixel screen at 144 DPI.
const WIDTHS = [800, 1280, 1366, 1920, 2560];

// The band's box, and each text's lines and horizontal extent, in CSS pixels.
const measure = () => {
  const text = (id) => {
    const range = document.createRange();
    range.selectNodeContents(document.getElementById(id));
    const rects = [...range.getClientRects()];
    return {
      lines: new Set(rects.map((r) => Math.round(r.top))).size,
      left: Math.min(...rects.map((r) => r.left)),
      right: Math.max(...rects.map((r) => r.right)),
    };
  };
  const band = document.getElementById('banner').getBoundingClientRect();
  return { top: band.top, bottom: band.bottom, msg: text('msg'), sub: text('sub'), width: innerWidth, height: innerHeight };
};

const widthsAt1920 = new Map();

for (const family of DESKTOP_SANS_SERIF) {
  test(`the band fits its window in ${family}`, async () => {
    const fonts = onlyFontFamily(family);
    const h = await startHarness({ fontconfig: fonts.file });
    try {
      const t = await h.open('afk-banner.html', { viewport: { width: 1920, height: BAND_HEIGHT }, label: 'vdr-afk-banner' });
      await t.page.evaluate(() => window.__vdrApplyAfkBanner({ visible: true }));
      const problems = [];
      for (const width of WIDTHS) {
        await t.resize(width, BAND_HEIGHT);
        await t.settleFrames();
        const m = await t.page.evaluate(measure);
        const at = `${width} x ${BAND_HEIGHT}`;
        if (m.top < 0 || m.bottom > m.height) problems.push(`${at}: the band spans ${m.top.toFixed(1)}..${m.bottom.toFixed(1)}`);
        for (const part of ['msg', 'sub']) {
          const p = m[part];
          if (p.lines !== 1) problems.push(`${at}: ${part} takes ${p.lines} lines`);
          if (p.left < 0 || p.right > m.width) problems.push(`${at}: ${part} spans ${p.left.toFixed(1)}..${p.right.toFixed(1)}`);
        }
        if (width === 1920) widthsAt1920.set(family, Math.round(m.msg.right - m.msg.left));
      }
      assert.deepEqual(problems, []);
      await t.close();
    } finally {
      await h.stop();
      fonts.dispose();
    }
  });
}

test('each case drew the message in a font of its own', () => {
  assert.equal(widthsAt1920.size, DESKTOP_SANS_SERIF.length);
  assert.equal(new Set(widthsAt1920.values()).size, DESKTOP_SANS_SERIF.length, JSON.stringify([...widthsAt1920]));
});
