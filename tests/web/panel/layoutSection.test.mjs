// The control panel's Screen Layout section: the profile list, Edit layout, Save as,
// Delete, and the layout editor's commit and cancel events.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { reject, startHarness } from '../support/harness.mjs';
import { DEFAULT_SLOTS, LAYOUT_KEY, PREFS_KEY, lastSeq, lineState, publishRuns, sleep, traffic } from './panel.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const MOVED = {
  hud: { xPct: 40, yPct: 20 },
  crafting: { xPct: 18, yPct: 11 },
  tracker: { xPct: 60, yPct: 2 },
  minimap: { xPct: 92, yPct: 0 },
};
const RAID = { hud: { xPct: 2, yPct: 2 }, crafting: { xPct: 4, yPct: 4 }, tracker: { xPct: 6, yPct: 6 }, minimap: { xPct: 8, yPct: 8 } };
// The editor's results count only from its window.
const EDITOR = 'vdr-layout-editor';
const profile = (id, name, slots = DEFAULT_SLOTS) => ({ id, name, slots });
const storeText = (activeId, profiles, userPlaced = false) => JSON.stringify({ activeId, profiles, userPlaced });

// The panel after its start-up publish, with the seq from which a test's own traffic counts.
async function openPanel(options = {}) {
  const t = await h.open('index.html', options);
  await publishRuns(t, 1);
  return { t, from: lastSeq(await t.log()) };
}

const storedLayout = (t) => t.page.evaluate((k) => JSON.parse(localStorage.getItem(k)), LAYOUT_KEY);
const listed = (t) =>
  t.page.evaluate(() => [...document.getElementById('selLayoutProfile').options].map((o) => [o.value, o.textContent, o.selected]));
const status = async (t) => {
  const s = await lineState(t, 'layoutStatus');
  return s.hidden ? null : s.text;
};
// Polled from here: a page under the fake clock runs no timers of its own.
async function until(check, what) {
  for (let i = 0; i < 300; i += 1) {
    if (await check()) return;
    await sleep(15);
  }
  throw new Error(`timed out waiting for ${what}`);
}
const waitStatus = (t, text) => until(async () => (await status(t)) === text, `the status ${text}`);

async function promptAnswer(t, answer) {
  const seen = [];
  t.page.once('dialog', (d) => {
    seen.push(d.message(), d.defaultValue());
    if (answer === null) d.dismiss();
    else d.accept(answer);
  });
  await t.page.click('#btnSaveLayoutAs');
  return seen;
}

describe('Save as', () => {
  test('a new profile joins the list in name order, after the one of the same name, and becomes active', async () => {
    const { t, from } = await openPanel({
      storage: { [LAYOUT_KEY]: storeText('a', [profile('a', 'Alpha'), profile('b', 'beta', RAID)]) },
    });
    assert.deepEqual(await promptAnswer(t, '  Alpha  '), ['Layout name', 'Alpha']);
    await waitStatus(t, 'Saved layout “Alpha”.');
    const rows = await listed(t);
    assert.deepEqual(rows.map(([, name, selected]) => [name, selected]), [['Alpha', false], ['Alpha', true], ['beta', false]]);
    assert.match(rows[1][0], /^layout-[0-9a-z]+$/);
    const stored = await storedLayout(t);
    assert.equal(stored.activeId, rows[1][0]);
    assert.deepEqual(stored.profiles[1].slots, DEFAULT_SLOTS);
    assert.equal(stored.userPlaced, false);
    // Nothing goes to the native side: the copy holds the same slots.
    assert.deepEqual(traffic(await t.log(), from), []);
    await t.close();
  });

  test('a 50-character name is stored cut to 40 but shown whole; two in one millisecond get two ids', async () => {
    const { t } = await openPanel({ clock: { time: Date.UTC(2026, 0, 5) } });
    const long = 'L'.repeat(50);
    await promptAnswer(t, long);
    await waitStatus(t, `Saved layout “${long}”.`);
    await promptAnswer(t, 'Second');
    await waitStatus(t, 'Saved layout “Second”.');
    const stored = await storedLayout(t);
    assert.deepEqual(stored.profiles.map((p) => p.name), ['Default', 'L'.repeat(40), 'Second']);
    const ids = stored.profiles.map((p) => p.id);
    assert.equal(new Set(ids).size, 3, ids.join(' '));
    await t.close();
  });

  for (const answer of [null, '', '   ']) {
    test(`answered ${JSON.stringify(answer)}: nothing changes`, async () => {
      const { t } = await openPanel();
      const before = await storedLayout(t);
      await promptAnswer(t, answer);
      await sleep(100);
      assert.deepEqual(await storedLayout(t), before);
      assert.equal(await status(t), null);
      await t.close();
    });
  }
});

describe('Delete', () => {
  test('the only profile is kept: "Keep at least one layout."', async () => {
    const { t, from } = await openPanel();
    const before = await storedLayout(t);
    await t.page.click('#btnDeleteLayout');
    await waitStatus(t, 'Keep at least one layout.');
    assert.deepEqual(await storedLayout(t), before);
    assert.deepEqual(traffic(await t.log(), from), []);
    await t.close();
  });

  test('deleting the active one of three makes the first remaining active and places by it', async () => {
    const text = storeText('b', [profile('a', 'Alpha', RAID), profile('b', 'Beta'), profile('c', 'Gamma', MOVED)], true);
    const { t, from } = await openPanel({ storage: { [LAYOUT_KEY]: text } });
    await t.page.click('#btnDeleteLayout');
    await waitStatus(t, 'Layout deleted.');
    assert.deepEqual(await listed(t), [['a', 'Alpha', true], ['c', 'Gamma', false]]);
    await publishRuns(t, 2);
    const sent = traffic(await t.log(), from);
    assert.deepEqual(sent[0], { invoke: 'vdr_layout_set', args: { slots: RAID, apply: true, active: true } });
    assert.deepEqual(sent[2].invoke, 'vdr_overlay_publish');
    assert.deepEqual(sent[2].args.status.layout, RAID.hud);
    await t.close();
  });
});

describe('the profile list', () => {
  test('choosing a profile stores it as active, then pushes its slots and publishes', async () => {
    const text = storeText('a', [profile('a', 'Alpha'), profile('b', 'Beta', RAID)], true);
    const { t, from } = await openPanel({ storage: { [LAYOUT_KEY]: text } });
    await t.page.selectOption('#selLayoutProfile', 'b');
    await publishRuns(t, 2);
    assert.equal((await storedLayout(t)).activeId, 'b');
    const sent = traffic(await t.log(), from);
    assert.deepEqual(sent[0], { invoke: 'vdr_layout_set', args: { slots: RAID, apply: true, active: true } });
    assert.equal(sent[2].invoke, 'vdr_overlay_publish');
    await t.close();
  });
});

describe('Edit layout', () => {
  test('opens the editor with the active profile and the overlay switches', async () => {
    const prefs = JSON.stringify({ enabled: false, craftingTrackedEnabled: false, miniMapEnabled: true, prefsRev: 2 });
    const text = storeText('b', [profile('a', 'Alpha'), profile('b', 'Beta', RAID)]);
    const { t, from } = await openPanel({ storage: { [PREFS_KEY]: prefs, [LAYOUT_KEY]: text } });
    await t.page.click('#btnEditLayout');
    await t.waitForInvoke('vdr_layout_editor_open');
    assert.deepEqual(traffic(await t.log(), from), [
      {
        invoke: 'vdr_layout_editor_open',
        args: {
          payload: {
            profileName: 'Beta',
            slots: RAID,
            enabled: { hud: false, crafting: true, tracker: false, minimap: true },
          },
        },
      },
    ]);
    await t.close();
  });

  test('a refused open says why, as text', async () => {
    const { t } = await openPanel({ answers: { vdr_layout_editor_open: reject('<b>no screen</b>') } });
    await t.page.click('#btnEditLayout');
    await waitStatus(t, 'Layout editor failed: <b>no screen</b>');
    assert.equal((await lineState(t, 'layoutStatus')).children, 0);
    await t.close();
  });
});

describe("the editor's result", () => {
  test('a commit without a name replaces the active profile slots, turns user placement on and places by them', async () => {
    const text = storeText('a', [profile('a', 'Alpha'), profile('b', 'Beta', RAID)]);
    const { t, from } = await openPanel({ storage: { [LAYOUT_KEY]: text } });
    // Out of range and with more decimals: clamped on the way in.
    await t.fire('vdr-layout-commit', { slots: { ...MOVED, hud: { xPct: 140.26, yPct: 20.04 } }, saveAsName: null }, EDITOR);
    await waitStatus(t, 'Layout saved.');
    await publishRuns(t, 2);
    const stored = await storedLayout(t);
    const slots = { ...MOVED, hud: { xPct: 92, yPct: 20 } };
    assert.deepEqual(stored, { activeId: 'a', profiles: [profile('a', 'Alpha', slots), profile('b', 'Beta', RAID)], userPlaced: true });
    const sent = traffic(await t.log(), from);
    assert.deepEqual(sent.slice(0, 2), [
      { invoke: 'vdr_layout_set', args: { slots, apply: true, active: true } },
      { invoke: 'vdr_layout_set', args: { slots, apply: true, active: true } },
    ]);
    assert.equal(sent[2].invoke, 'vdr_overlay_publish');
    assert.deepEqual(sent[2].args.status.layout, slots.hud);
    await t.close();
  });

  test('a commit with a name makes a new active profile and keeps the others', async () => {
    const { t } = await openPanel({ clock: { time: Date.UTC(2026, 0, 5) } });
    await t.fire('vdr-layout-commit', { slots: MOVED, saveAsName: ' Raid ' }, EDITOR);
    await waitStatus(t, 'Saved layout “Raid”.');
    await t.fire('vdr-layout-commit', { slots: RAID, saveAsName: 'Raid' }, EDITOR);
    await until(async () => (await listed(t)).length === 3, 'three profiles');
    const stored = await storedLayout(t);
    assert.deepEqual(stored.profiles.map((p) => [p.name, p.slots]), [['Default', DEFAULT_SLOTS], ['Raid', MOVED], ['Raid', RAID]]);
    assert.equal(stored.activeId, stored.profiles[2].id);
    assert.notEqual(stored.profiles[1].id, stored.profiles[2].id);
    assert.equal(stored.userPlaced, true);
    await t.close();
  });

  test('a commit without slots changes and shows nothing', async () => {
    const { t, from } = await openPanel();
    const before = await storedLayout(t);
    await t.fire('vdr-layout-commit', { saveAsName: 'X' }, EDITOR);
    await sleep(100);
    assert.deepEqual(await storedLayout(t), before);
    assert.equal(await status(t), null);
    assert.deepEqual(traffic(await t.log(), from), []);
    await t.close();
  });

  test('a cancel pushes the stored slots back unchanged: "Layout edit cancelled."', async () => {
    const { t, from } = await openPanel();
    await t.fire('vdr-layout-cancel', {}, EDITOR);
    await waitStatus(t, 'Layout edit cancelled.');
    await t.waitForInvoke('vdr_layout_set', 2);
    assert.deepEqual(traffic(await t.log(), from), [
      { invoke: 'vdr_layout_set', args: { slots: DEFAULT_SLOTS, apply: false, active: false } },
    ]);
    await t.close();
  });
});
