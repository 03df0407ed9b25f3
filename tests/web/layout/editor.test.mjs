// The layout editor page: the boxes it draws from a payload, the drag on the 2 %
// grid, Save, Save as, Done, Cancel and Escape, and what each sends.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { reject, startHarness } from '../support/harness.mjs';
import { checkSenders } from '../support/senders.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const WINDOW = { width: 1000, height: 500 };
const SLOTS = {
  hud: { xPct: 71, yPct: 19 },
  crafting: { xPct: 18, yPct: 11 },
  tracker: { xPct: 81, yPct: 49 },
  minimap: { xPct: 1, yPct: 79 },
};
const PAYLOAD = { profileName: 'Raid', slots: SLOTS, enabled: { hud: false, crafting: true, tracker: false, minimap: true } };

const openEditor = (options = {}) => h.open('layout.html', { viewport: WINDOW, label: 'vdr-layout-editor', ...options });

function cards(t) {
  return t.page.evaluate(() =>
    [...document.querySelectorAll('#cards .card')].map((c) => ({
      slot: c.dataset.slot,
      className: c.className,
      label: c.querySelector('h3').textContent,
      left: c.style.left,
      top: c.style.top,
    })),
  );
}

// The box of a kind, in page pixels.
function boxOf(t, kind) {
  return t.page.evaluate((k) => {
    const r = document.querySelector(`.card[data-slot="${k}"]`).getBoundingClientRect();
    return { x: r.left, y: r.top };
  }, kind);
}

// Presses the box 10 px inside its corner and moves the pointer by (dx, dy).
async function drag(t, kind, dx, dy) {
  const at = await boxOf(t, kind);
  await t.page.mouse.move(at.x + 10, at.y + 10);
  await t.page.mouse.down();
  await t.page.mouse.move(at.x + 10 + dx, at.y + 10 + dy, { steps: 4 });
  await t.page.mouse.up();
}

const sent = async (t) =>
  (await t.log())
    .filter((e) => e.kind === 'emit' || e.kind === 'invoke')
    .map((e) => (e.kind === 'emit' ? { emit: e.name, payload: e.payload } : { invoke: e.cmd }));

async function commitWith(t, button) {
  await t.page.click(button);
  await t.waitForInvoke('vdr_layout_editor_close');
  return sent(t);
}

test('its payload counts only from the native side', async () => {
  const t = await openEditor();
  await checkSenders(t, [{ event: 'vdr-layout-edit', payload: PAYLOAD, from: [null] }]);
  await t.close();
});

describe('boxes', () => {
  test('without a payload: the start slots, all four bright, the name Default', async () => {
    const t = await openEditor();
    assert.deepEqual(await cards(t), [
      { slot: 'hud', className: 'card', label: 'Ops HUD', left: '78%', top: '28%' },
      { slot: 'crafting', className: 'card', label: 'Crafting', left: '22%', top: '12%' },
      { slot: 'tracker', className: 'card', label: 'Tracker', left: '78%', top: '62%' },
      { slot: 'minimap', className: 'card', label: 'Mini Map', left: '2%', top: '58%' },
    ]);
    assert.equal(await t.page.textContent('#profileName'), 'Default');
    assert.equal(await t.page.title(), 'Screen Layout');
    await t.close();
  });

  test('the stored payload at start, the event later; a missing kind stays; disabled boxes dim', async () => {
    const t = await openEditor({ initScript: `window.__vdrLayoutEditLast = ${JSON.stringify(PAYLOAD)};` });
    const first = await cards(t);
    assert.deepEqual(
      first.map((c) => [c.slot, c.className, c.left, c.top]),
      [
        ['hud', 'card dim', '71%', '19%'],
        ['crafting', 'card', '18%', '11%'],
        ['tracker', 'card dim', '81%', '49%'],
        ['minimap', 'card', '1%', '79%'],
      ],
    );
    assert.equal(await t.page.textContent('#profileName'), 'Raid');
    await t.fire('vdr-layout-edit', { slots: { crafting: { xPct: 40, yPct: 30 } }, enabled: { hud: true } });
    const second = await cards(t);
    assert.deepEqual(
      second.map((c) => [c.slot, c.className, c.left, c.top]),
      [
        ['hud', 'card', '71%', '19%'],
        ['crafting', 'card', '40%', '30%'],
        ['tracker', 'card dim', '81%', '49%'],
        ['minimap', 'card', '1%', '79%'],
      ],
    );
    await t.close();
  });

  test('outside text stays text, and a slot without two numbers leaves its box in place', async () => {
    const t = await openEditor();
    await t.fire('vdr-layout-edit', {
      profileName: '<img src=x onerror="window.__owned=1">',
      slots: { hud: { xPct: '10', yPct: 5 }, tracker: { xPct: 'calc(1px)', yPct: null }, minimap: 'x' },
    });
    assert.equal(await t.page.textContent('#profileName'), '<img src=x onerror="window.__owned=1">');
    assert.equal(await t.page.evaluate(() => document.querySelectorAll('#bar img').length), 0);
    const boxes = await cards(t);
    assert.deepEqual(
      boxes.map((c) => [c.left, c.top]),
      [
        ['78%', '28%'],
        ['22%', '12%'],
        ['78%', '62%'],
        ['2%', '58%'],
      ],
    );
    await t.close();
  });
});

describe('drag', () => {
  // The box starts off the grid (19 % and 71 %): its first move puts both corners on it.
  const cases = [
    { what: 'right by 1.2 % snaps 72.2 to 72', dx: 12, dy: 0, want: { xPct: 72, yPct: 20 } },
    { what: 'far past the right edge stops at 92', dx: 900, dy: 0, want: { xPct: 92, yPct: 20 } },
    { what: 'far past the left edge stops at 0', dx: -900, dy: 0, want: { xPct: 0, yPct: 20 } },
    { what: 'down by 5.4 % of the height lands on 24', dx: 0, dy: 27, want: { xPct: 72, yPct: 24 } },
  ];
  for (const c of cases) {
    test(`the HUD box from (71, 19): ${c.what}`, async () => {
      const t = await openEditor({ initScript: `window.__vdrLayoutEditLast = ${JSON.stringify(PAYLOAD)};` });
      await drag(t, 'hud', c.dx, c.dy);
      const hud = (await cards(t))[0];
      assert.deepEqual([hud.left, hud.top, hud.className], [`${c.want.xPct}%`, `${c.want.yPct}%`, 'card dim']);
      const log = await commitWith(t, '#btnDone');
      assert.deepEqual(log[0], {
        emit: 'vdr-layout-commit',
        payload: { slots: { ...SLOTS, hud: c.want }, saveAsName: null },
      });
      await t.close();
    });
  }
});

describe('ending the edit', () => {
  for (const button of ['#btnSave', '#btnDone']) {
    test(`${button} commits the slots without a name, then closes`, async () => {
      const t = await openEditor({ initScript: `window.__vdrLayoutEditLast = ${JSON.stringify(PAYLOAD)};` });
      assert.deepEqual(await commitWith(t, button), [
        { emit: 'vdr-layout-commit', payload: { slots: SLOTS, saveAsName: null } },
        { invoke: 'vdr_layout_editor_close' },
      ]);
      await t.close();
    });
  }

  const names = [
    { what: 'blanks around the name are dropped', answer: '  Raid night  ', want: 'Raid night' },
    { what: 'a 45-character name arrives cut to 40', answer: 'N'.repeat(45), want: 'N'.repeat(40) },
  ];
  for (const c of names) {
    test(`Save as: ${c.what}`, async () => {
      const t = await openEditor({ initScript: `window.__vdrLayoutEditLast = ${JSON.stringify(PAYLOAD)};` });
      let offered = null;
      t.page.once('dialog', (d) => {
        offered = [d.type(), d.message(), d.defaultValue()];
        d.accept(c.answer);
      });
      assert.deepEqual(await commitWith(t, '#btnSaveAs'), [
        { emit: 'vdr-layout-commit', payload: { slots: SLOTS, saveAsName: c.want } },
        { invoke: 'vdr_layout_editor_close' },
      ]);
      assert.deepEqual(offered, ['prompt', 'Layout name', 'Raid']);
      await t.close();
    });
  }

  for (const answer of ['', '   ', null]) {
    test(`Save as answered ${JSON.stringify(answer)}: nothing is sent and the editor stays`, async () => {
      const t = await openEditor();
      t.page.once('dialog', (d) => (answer === null ? d.dismiss() : d.accept(answer)));
      await t.page.click('#btnSaveAs');
      await t.page.evaluate(() => new Promise((r) => setTimeout(r, 100)));
      assert.deepEqual(await sent(t), []);
      await t.close();
    });
  }

  for (const how of ['Cancel', 'Escape']) {
    test(`${how} sends the cancel event, then closes`, async () => {
      const t = await openEditor();
      await drag(t, 'hud', 40, 40);
      if (how === 'Cancel') await t.page.click('#btnCancel');
      else await t.page.keyboard.press('Escape');
      await t.waitForInvoke('vdr_layout_editor_close');
      assert.deepEqual(await sent(t), [{ emit: 'vdr-layout-cancel', payload: {} }, { invoke: 'vdr_layout_editor_close' }]);
      await t.close();
    });
  }

  test('a refused close is ignored, and a later Done still commits and closes', async () => {
    const t = await openEditor({ answers: { vdr_layout_editor_close: reject('gone') } });
    await t.page.click('#btnCancel');
    await t.waitForInvoke('vdr_layout_editor_close');
    await t.page.click('#btnDone');
    await t.waitForInvoke('vdr_layout_editor_close', 2);
    assert.deepEqual((await sent(t)).map((e) => e.emit || e.invoke), [
      'vdr-layout-cancel',
      'vdr_layout_editor_close',
      'vdr-layout-commit',
      'vdr_layout_editor_close',
    ]);
    assert.deepEqual(t.errors, []);
    await t.close();
  });
});
