// The control panel's status lines come and go without moving a control: the one
// pressed stays under the pointer, and every other stays where it was.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { reject, startHarness } from '../support/harness.mjs';
import { lineState, publishRuns } from './panel.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

// Each press that shows a line, and what takes it away again: another press, the
// time the line is shown for, or nothing (it stays until the next message).
const CASES = [
  {
    what: 'Lock HUD',
    press: '#btnLock',
    line: 'lockTip',
    text: 'HUD locked (click-through). Use Unlock HUD or Expand HUD here — overlay clicks will not register.',
    goes: '#btnUnlock',
  },
  { what: 'Save', press: '#btnSavePrefs', line: 'saveStatus', text: 'Preferences + tracked recipes saved.', goes: 'in time' },
  {
    what: 'Re-apply HUD that fails',
    ready: (t) => t.answer('vdr_overlay_publish', reject('no window')),
    press: '#btnApply',
    line: 'hudError',
    text: 'HUD failed to open: no window',
    mend: (t) => t.answer('vdr_overlay_publish', null),
    goes: '#btnApply',
  },
  {
    what: 'MOX on without a key',
    press: '#togMox',
    line: 'moxStatus',
    text: 'Paste your MOX Secret key and Save key first.',
    goes: '#btnMoxClearKey',
  },
  {
    what: 'AFK with a wipe that fails',
    answers: { vdr_send_wipe_visor: reject('voidreach_not_found') },
    press: '#togAfk',
    line: 'afkStatus',
    text: 'Could not find or focus Voidreach for wipe.',
    goes: '#togAfk',
  },
  {
    what: 'Edit layout that fails',
    answers: { vdr_layout_editor_open: reject('no screen') },
    press: '#btnEditLayout',
    line: 'layoutStatus',
    text: 'Layout editor failed: no screen',
  },
];

// Where every control of the page is in the window, and which element lies under
// the middle of the pressed one as it was before the press.
function places(t, pressed) {
  return t.page.evaluate((sel) => {
    const controls = [...document.querySelectorAll('main button, main input, main select')].map((el, i) => {
      const r = el.getBoundingClientRect();
      return `${el.id || i} ${Math.round(r.left)},${Math.round(r.top)}`;
    });
    const el = document.querySelector(sel);
    if (!window.__pressedAt) {
      const r = el.getBoundingClientRect();
      window.__pressedAt = [r.left + r.width / 2, r.top + r.height / 2];
    }
    const under = document.elementFromPoint(...window.__pressedAt);
    return { controls, underThePointer: under === el || el.contains(under) };
  }, pressed);
}

const shown = (t, id) => t.page.waitForFunction((i) => !document.getElementById(i).hidden, id);
const gone = (t, id) => t.page.waitForFunction((i) => document.getElementById(i).hidden, id, { timeout: 10000 });

for (const c of CASES) {
  test(`${c.what}: its line appears and goes without moving the control pressed or any other`, async () => {
    const t = await h.open('index.html', { answers: c.answers });
    await publishRuns(t, 1);
    if (c.ready) await c.ready(t);
    await t.page.evaluate((sel) => document.querySelector(sel).scrollIntoView({ block: 'center' }), c.press);
    const before = await places(t, c.press);
    assert.equal(before.underThePointer, true, c.what);
    await t.page.click(c.press);
    await shown(t, c.line);
    assert.equal((await lineState(t, c.line)).text, c.text, c.what);
    assert.deepEqual(await places(t, c.press), before, `${c.what}: its line shown`);
    if (c.mend) await c.mend(t);
    if (c.goes) {
      if (c.goes !== 'in time') await t.page.click(c.goes);
      await gone(t, c.line);
      assert.deepEqual(await places(t, c.press), before, `${c.what}: its line gone`);
    }
    await t.close();
  });
}
