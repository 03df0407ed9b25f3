// The HUD at every size the settings allow: its window is 600 x 740 (full) or
// 520 x 128 (compact) times the size, and every control it shows lies whole in it.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startHarness } from '../support/harness.mjs';
import { apply, CYCLE_MS, OPEN_MS, T0 } from './hud.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const FORMS = [
  ['full', false, 600, 740],
  ['compact', true, 520, 128],
];
// The settings' HUD sizes, 0.7 to 1.6 in steps of 0.05.
const SIZES = Array.from({ length: 19 }, (_, i) => Math.round((0.7 + i * 0.05) * 100) / 100);
const TABS = ['hangar', 'maps', 'tools', 'crafting', 'mox', 'guide'];

// Every control the HUD draws that something cuts: the window's edge, or a box that
// clips what overflows it. Inside a box that scrolls, the user scrolls to a control:
// across its scrolling, only what is in that box cuts.
const cutControls = (t) =>
  t.page.evaluate(() => {
    const cut = [];
    const controls = document.querySelectorAll('button, input, select, textarea, a[href]');
    const scrolls = (o) => o === 'auto' || o === 'scroll';
    for (const el of controls) {
      const r = el.getBoundingClientRect();
      if (r.width === 0 || r.height === 0 || getComputedStyle(el).visibility === 'hidden') continue;
      const boxes = [];
      for (let box = el.parentElement; box; box = box.parentElement) {
        const style = getComputedStyle(box);
        if (style.overflowX !== 'visible' || style.overflowY !== 'visible') boxes.push([box.getBoundingClientRect(), style]);
      }
      boxes.push([{ left: 0, top: 0, right: innerWidth, bottom: innerHeight }, { overflowX: 'hidden', overflowY: 'hidden' }]);
      let inScrollX = false;
      let inScrollY = false;
      const EPS = 0.5;
      const isCut = boxes.some(([b, style]) => {
        inScrollX ||= scrolls(style.overflowX);
        inScrollY ||= scrolls(style.overflowY);
        const acrossX = !inScrollX && (r.left < b.left - EPS || r.right > b.right + EPS);
        const acrossY = !inScrollY && (r.top < b.top - EPS || r.bottom > b.bottom + EPS);
        return acrossX || acrossY;
      });
      if (!isCut) continue;
      const name = el.id || `${el.tagName.toLowerCase()} "${el.textContent.trim().slice(0, 20)}"`;
      cut.push(`${name} at ${Math.round(r.left)}..${Math.round(r.right)} x ${Math.round(r.top)}..${Math.round(r.bottom)}`);
    }
    return cut;
  });

// The page's time in the closed phase's last fifth, when the header's status is its
// longest, "READY FOR INSERTION"; the time runs on from there.
const READY_AT = T0 + OPEN_MS + 0.9 * (CYCLE_MS - OPEN_MS);
const readyForInsertion = `{
  const shift = ${READY_AT} - Date.now();
  const realNow = Date.now.bind(Date);
  Date.now = () => realNow() + shift;
}`;

test('every control of the full and the compact HUD is whole at every size from 0.7 to 1.6', async () => {
  const t = await h.open('ops-hud.html', { viewport: { width: 600, height: 740 }, initScript: readyForInsertion });
  await t.page.waitForFunction(() => document.getElementById('statusPill').textContent === 'READY FOR INSERTION');
  const problems = [];
  for (const [form, compact, width, height] of FORMS) {
    await apply(t, { compact });
    for (const size of SIZES) {
      await t.resize(Math.round(width * size), Math.round(height * size));
      for (const tab of compact ? [null] : TABS) {
        if (tab) await t.page.evaluate((name) => document.querySelector(`button[data-tab="${name}"]`).click(), tab);
        await t.settleFrames();
        for (const what of await cutControls(t)) problems.push(`${form} ${size}${tab ? ` ${tab}` : ''}: ${what}`);
      }
    }
  }
  assert.deepEqual(problems, []);
  await t.close();
});
