// Edits in the recipe window's tracked panel while a save is under way or has just
// been answered: each edit starts from the list as the page holds it, a click right
// after a committed field still lands, and one edit sends one list.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { ENGINE, pending, reject, startHarness } from '../support/harness.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const mat = (name, amount) => ({ name, amount, unit: 'SCU', obtain: '', done: false });
const STORED = [
  { trackId: 'a:1:aaaaa', recipeId: 'no-such-recipe', name: 'First', qty: 1, overlayVisible: true, mats: [mat('Iron', 1), mat('Tin', 3)] },
  { trackId: 'b:1:bbbbb', recipeId: 'no-such-recipe', name: 'Second', qty: 1, overlayVisible: true, mats: [mat('Gold', 2)] },
];

const cardSel = (n) => `#trackedGrid .tracked-card:nth-child(${n})`;
const rowSel = (card, row) => `${cardSel(card)} .tc-mat:nth-child(${row})`;
const RAW_IRON = `${rowSel(1, 1)} input.raw`;
const QTY_FIRST = `${cardSel(1)} input.qty`;

async function openWindow(setAnswer, stored = STORED) {
  const t = await h.open('crafting.html', {
    viewport: { width: 1280, height: 900 },
    label: 'vdr-ops-crafting',
    answers: { vdr_crafting_tracked_get: JSON.stringify(stored), vdr_crafting_tracked_set: setAnswer },
  });
  await t.page.waitForFunction((n) => document.querySelectorAll('#trackedGrid .tracked-card').length === n,
    stored.length);
  return t;
}

const sentLists = async (t) => (await t.invokes('vdr_crafting_tracked_set')).map((e) => JSON.parse(e.args.json));

// What the last list sent holds of the edits these tests make.
const edits = (list) => ({
  qty: list[0].qty,
  iron: list[0].mats[0].haveRaw,
  ironAmount: list[0].mats[0].amount,
  tin: list[0].mats[1].done,
  gold: list[1].mats[0].done,
});

const FIRST_EDITS = [
  ['a raw amount', RAW_IRON, '3', { qty: 1, iron: 3, ironAmount: 1 }],
  ['a quantity', QTY_FIRST, '4', { qty: 4, iron: undefined, ironAmount: 4 }],
];
const TICKS = [
  ['on the same card', rowSel(1, 2), { tin: true, gold: false }],
  ['on another card', rowSel(2, 1), { tin: false, gold: true }],
];

test('with the save held, a field committed by a tick on another row is kept in the list the tick sends', async () => {
  for (const [what, field, value, kept] of FIRST_EDITS) {
    for (const [where, row, ticked] of TICKS) {
      const t = await openWindow(pending());
      await t.page.fill(field, value);
      await t.page.click(`${row} input[type=checkbox]`);
      await t.waitForInvoke('vdr_crafting_tracked_set', 2);
      const lists = await sentLists(t);
      assert.equal(lists.length, 2, `${what}, tick ${where}: one list per edit`);
      assert.deepEqual(edits(lists[1]), { ...kept, ...ticked }, `${what}, tick ${where}`);
      await t.settle('vdr_crafting_tracked_set', null);
      await t.settle('vdr_crafting_tracked_set', null);
      await t.page.waitForFunction((sel) => document.querySelector(sel).checked, `${row} input[type=checkbox]`);
      assert.equal(await t.page.inputValue(field), value, `${what}, tick ${where}: the panel shows both edits`);
      await t.close();
    }
  }
});

test('with a fast answer, the tick that commits a raw amount still ticks its row', async () => {
  const t = await openWindow(null);
  await t.page.fill(RAW_IRON, '2.5');
  await t.page.click(`${rowSel(1, 2)} input[type=checkbox]`);
  await t.waitForInvoke('vdr_crafting_tracked_set', 2);
  assert.deepEqual(edits((await sentLists(t)).at(-1)), { qty: 1, iron: 2.5, ironAmount: 1, tin: true, gold: false });
  await t.page.waitForFunction((sel) => document.querySelector(sel).checked, `${rowSel(1, 2)} input[type=checkbox]`);
  await t.close();
});

test('a raw amount is sent once per edit, whether Enter, Tab or a click elsewhere ends it', async () => {
  for (const setAnswer of [null, pending()]) {
    const t = await openWindow(setAnswer);
    const ends = [
      ['7', () => t.page.press(RAW_IRON, 'Enter')],
      ['8', () => t.page.press(RAW_IRON, 'Tab')],
      ['9', () => t.page.mouse.click(5, 5)],
    ];
    for (const [i, [value, end]] of ends.entries()) {
      await t.page.fill(RAW_IRON, value);
      await end();
      await t.waitForInvoke('vdr_crafting_tracked_set', i + 1);
      await t.page.evaluate(() => new Promise((r) => setTimeout(r, 50)));
      const lists = await sentLists(t);
      assert.equal(lists.length, i + 1, `value ${value}, answer ${JSON.stringify(setAnswer)}`);
      assert.equal(lists.at(-1)[0].mats[0].haveRaw, Number(value));
    }
    await t.close();
  }
});

// What the panel shows of each card: its name, quantity, overlay button and, per
// material, the tick and the raw amount.
const panel = (t) => t.page.evaluate(() =>
  [...document.querySelectorAll('#trackedGrid .tracked-card')].map((c) => ({
    name: c.querySelector('.tc-name').textContent,
    qty: c.querySelector('input.qty').value,
    overlay: c.querySelector('.overlay').textContent,
    mats: [...c.querySelectorAll('.tc-mat')].map((m) => [m.querySelector('input[type=checkbox]').checked,
      m.querySelector('input.raw').value]),
  })));

const REMOVE_FIRST = `${cardSel(1)} button.danger`;
const OVERLAY_FIRST = `${cardSel(1)} .overlay`;
// Each edit of the first card, made as the user makes it.
const EDITS = [
  ['a tick', (t) => t.page.click(`${rowSel(1, 1)} input[type=checkbox]`)],
  ['Remove', (t) => t.page.click(REMOVE_FIRST)],
  ['a raw amount', async (t) => {
    await t.page.fill(RAW_IRON, '5');
    await t.page.press(RAW_IRON, 'Enter');
  }],
  ['a quantity', async (t) => {
    await t.page.fill(QTY_FIRST, '3');
    await t.page.press(QTY_FIRST, 'Enter');
  }],
  ['the overlay switch', (t) => t.page.click(OVERLAY_FIRST)],
];

test('an edit the native side could not save is undone and told in one line', async () => {
  const FULL = 'No space left on device (os error 28)';
  for (const [what, edit] of EDITS) {
    const t = await openWindow(reject(FULL));
    const before = await panel(t);
    await edit(t);
    await t.waitForInvoke('vdr_crafting_tracked_set');
    await t.page.waitForFunction(() => !document.getElementById('trackedSaveError').hidden);
    assert.equal(await t.page.textContent('#trackedSaveError'),
      `Could not save the change: ${FULL}. The list is shown as last saved.`, what);
    assert.deepEqual(await panel(t), before, what);
    // A later edit that is saved starts from the list as saved and clears the line.
    await t.answer('vdr_crafting_tracked_set', null);
    await t.page.click(`${rowSel(2, 1)} input[type=checkbox]`);
    await t.waitForInvoke('vdr_crafting_tracked_set', 2);
    await t.page.waitForFunction(() => document.getElementById('trackedSaveError').hidden);
    const [, saved] = await sentLists(t);
    assert.deepEqual(saved, STORED.map((c, i) => (i === 1 ? { ...c, mats: [{ ...c.mats[0], done: true }] } : c)), what);
    await t.close();
  }
});

test('an edit on one of two cards without a trackId changes that card only', async () => {
  const keyless = STORED.map(({ trackId, ...card }) => ({ ...card, name: 'Same', mats: [mat('Iron', 1), mat('Tin', 3)] }));
  for (const [what, edit] of EDITS) {
    const t = await openWindow(null, keyless);
    await edit(t);
    await t.waitForInvoke('vdr_crafting_tracked_set');
    const [sent] = await sentLists(t);
    assert.deepEqual(sent.at(-1), keyless[1], `${what}: the other card is unchanged`);
    assert.equal(sent.length, what === 'Remove' ? 1 : 2, what);
    if (what !== 'Remove') assert.notDeepEqual(sent[0], keyless[0], `${what}: the card edited changed`);
    await t.close();
  }
});

// WebKitGTK gives a field "blur" and no "change" when the whole window loses the
// focus; the edit must be out before a broadcast can redraw the panel. Back in the
// window, the next click ends nothing more and the next edit sends one list more.
const LEFT_EDITS = [
  ['a raw amount', RAW_IRON, '42', { qty: 1, iron: 42, ironAmount: 1 }, QTY_FIRST, '2', { qty: 2, iron: 42, ironAmount: 2 }],
  ['a quantity', QTY_FIRST, '3', { qty: 3, iron: undefined, ironAmount: 3 }, RAW_IRON, '7', { qty: 3, iron: 7, ironAmount: 3 }],
];
test('an edit typed before the player switches to another window is sent then, once', {
  skip: ENGINE !== 'webkit' && 'only the WebKitGTK tier has another window to switch to',
}, async () => {
  const untouched = { tin: false, gold: false };
  for (const [what, field, value, left, next, nextValue, last] of LEFT_EDITS) {
    for (const setAnswer of [null, pending()]) {
      const context = `${what}, answer ${JSON.stringify(setAnswer)}`;
      const t = await openWindow(setAnswer);
      await t.page.fill(field, value);
      await t.leaveWindow();
      await t.waitForInvoke('vdr_crafting_tracked_set', 1);
      assert.deepEqual(edits((await sentLists(t))[0]), { ...left, ...untouched }, `${context}: sent on leaving`);
      await t.enterWindow();
      await t.page.mouse.click(5, 5);
      await t.page.fill(next, nextValue);
      await t.page.press(next, 'Enter');
      await t.waitForInvoke('vdr_crafting_tracked_set', 2);
      const lists = await sentLists(t);
      assert.equal(lists.length, 2, `${context}: one list per edit`);
      assert.deepEqual(edits(lists[1]), { ...last, ...untouched }, `${context}: the next edit`);
      await t.close();
    }
  }
});
