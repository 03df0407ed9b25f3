import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { pending, reject, startHarness } from '../support/harness.mjs';
import { checkSenders } from '../support/senders.mjs';
import {
  DEFAULT_SLOTS,
  IDLE_MOX,
  LAYOUT_KEY,
  LAYOUT_SEEDED_KEY,
  PREFS_KEY,
  RELEASE_URL,
  lastSeq,
  lineState,
  publishRuns,
  sleep,
  traffic,
} from './panel.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const formState = (t) =>
  t.page.evaluate(() => {
    const v = (id) => {
      const el = document.getElementById(id);
      return el.type === 'checkbox' ? el.checked : el.value;
    };
    const text = (id) => document.getElementById(id).textContent;
    return {
      checks: Object.fromEntries(
        ['togEnabled', 'modHangar', 'modRuinVault', 'modMaps', 'modTools', 'modGuide', 'togInteractive', 'togCompact', 'togCrafting', 'togCraftTracked', 'togMiniMap', 'togAfk'].map((id) => [id, v(id)]),
      ),
      labels: Object.fromEntries(
        ['opacityVal', 'scaleVal', 'craftOpacityVal', 'craftScaleVal', 'craftTrackedOpacityVal', 'craftTrackedScaleVal', 'craftTrackedTextSizeVal', 'miniMapOpacityVal', 'miniMapScaleVal', 'customYieldVal'].map((id) => [id, text(id)]),
      ),
      textColor: v('selCraftTrackedTextColor'),
      refinery: document.getElementById('selRefinery').selectedOptions[0].textContent,
      refineryOptions: [...document.getElementById('selRefinery').options].map((o) => [o.value, o.textContent]),
      customYieldHidden: document.getElementById('customYieldField').hidden,
      afkStyle: document.getElementById('selAfkStyle').selectedOptions[0].textContent,
      profiles: [...document.getElementById('selLayoutProfile').options].map((o) => [o.value, o.textContent, o.selected]),
      pill: [text('hudState'), document.getElementById('hudState').className],
      version: text('appVer'),
    };
  });

describe('first start on fresh storage', () => {
  test('sends the first publish in order and fills the form with the defaults', async () => {
    const t = await h.open('index.html');
    await publishRuns(t, 1);
    const log = await t.log();
    assert.deepEqual(traffic(log), [
      { invoke: 'vdr_layout_set', args: { slots: DEFAULT_SLOTS, apply: false, active: false } },
      { invoke: 'vdr_mox_dev_env_keys', args: {} },
      { invoke: 'vdr_crafting_place_config', args: { custom: false, x: 0, y: 0 } },
      {
        invoke: 'vdr_overlay_publish',
        args: {
          status: {
            visible: false,
            compact: false,
            interactive: true,
            position: 'right-middle',
            opacity: 92,
            scale: 1.2,
            modules: { hangar: true, ruinVault: true, czMaps: true, czTools: true, guide: true, crafting: true },
            miniMapEnabled: false,
            yieldPct: 75,
            afk: false,
            mox: IDLE_MOX,
          },
        },
      },
      {
        invoke: 'vdr_crafting_tracked_publish',
        args: {
          status: { visible: true, position: 'lower-right', opacity: 92, scale: 1, textColor: 'white', textSize: 1.2, yieldPct: 75, refineryMethod: 'olund' },
        },
      },
      { invoke: 'vdr_map_close', args: {} },
      { emit: 'vdr-refinery', payload: { yieldPct: 75, method: 'olund' } },
    ]);
    // The compositor's, then the others, installed one after another.
    await t.waitFor((l) => l.filter((e) => e.kind === 'listen').length === 7, 'seven listeners');
    assert.deepEqual(
      (await t.log()).filter((e) => e.kind === 'listen').map((e) => e.name),
      ['vdr-compositor', 'vdr-ops-hud-user-action', 'vdr-afk-force-off', 'vdr-ops-hud-interactive', 'vdr-layout-commit', 'vdr-layout-cancel', 'vdr-update-failed'],
    );

    await t.page.waitForFunction(() => document.getElementById('appVer').textContent === 'v1.3.2');
    const form = await formState(t);
    assert.deepEqual(form.checks, {
      togEnabled: false, modHangar: true, modRuinVault: true, modMaps: true, modTools: true, modGuide: true,
      togInteractive: true, togCompact: false, togCrafting: true, togCraftTracked: true, togMiniMap: false, togAfk: false,
    });
    assert.deepEqual(form.labels, {
      opacityVal: '92%', scaleVal: '120%', craftOpacityVal: '92%', craftScaleVal: '100%', craftTrackedOpacityVal: '92%',
      craftTrackedScaleVal: '100%', craftTrackedTextSizeVal: '120%', miniMapOpacityVal: '92%', miniMapScaleVal: '100%', customYieldVal: '75%',
    });
    assert.equal(form.textColor, 'white');
    assert.equal(form.refinery, 'Olund Winnowing (75%)');
    assert.equal(form.refineryOptions.length, 10);
    assert.deepEqual(form.refineryOptions.at(-1), ['custom', 'Custom %']);
    assert.equal(form.customYieldHidden, true);
    assert.equal(form.afkStyle, 'Banner (current)');
    assert.deepEqual(form.profiles, [['default', 'Default', true]]);
    assert.deepEqual(form.pill, ['HUD OFF', 'pill off']);

    const storage = await t.page.evaluate((keys) => keys.map((k) => localStorage.getItem(k)), [PREFS_KEY, LAYOUT_KEY, LAYOUT_SEEDED_KEY]);
    const prefs = JSON.parse(storage[0]);
    assert.equal(prefs.prefsRev, 2);
    assert.equal(Object.keys(prefs).length, 26);
    assert.deepEqual(JSON.parse(storage[1]), { activeId: 'default', profiles: [{ id: 'default', name: 'Default', slots: DEFAULT_SLOTS }], userPlaced: false });
    assert.equal(storage[2], '1');

    // The release check went out; without an answer nothing is offered.
    assert.deepEqual(t.outsideRequests.map((r) => r.url), [RELEASE_URL]);
    assert.equal(await t.page.locator('#updateModal').isHidden(), true);
    assert.deepEqual(t.errors, []);
    await t.close();
  });

  test('seeds the first layout from stored anchors, and never again once marked', async () => {
    const stored = JSON.stringify({ position: 'top-left', craftingTrackedPosition: 'right-middle', prefsRev: 2 });
    const t = await h.open('index.html', { storage: { [PREFS_KEY]: stored } });
    await publishRuns(t, 1);
    const [layoutSet] = await t.invokes('vdr_layout_set');
    assert.deepEqual(layoutSet.args.slots, { ...DEFAULT_SLOTS, hud: { xPct: 1, yPct: 1 }, tracker: { xPct: 81, yPct: 25 } });
    await t.page.evaluate((k) => localStorage.removeItem(k), LAYOUT_KEY);
    await t.reload();
    await publishRuns(t, 1);
    const [again] = await t.invokes('vdr_layout_set');
    assert.deepEqual(again.args.slots, DEFAULT_SLOTS);
    assert.equal(await t.page.evaluate((k) => localStorage.getItem(k), LAYOUT_KEY), null);
    await t.close();
  });

  test('stored settings of another revision start with the crafting windows on, stored as revision 2', async () => {
    const stored = JSON.stringify({ craftingEnabled: false, craftingTrackedEnabled: false, enabled: true, compact: true, opacity: 20 });
    const t = await h.open('index.html', { storage: { [PREFS_KEY]: stored } });
    await publishRuns(t, 1);
    const [hud] = await t.invokes('vdr_overlay_publish');
    assert.equal(hud.args.status.modules.crafting, true);
    assert.equal(hud.args.status.compact, true);
    assert.equal(hud.args.status.opacity, 40);
    const prefs = JSON.parse(await t.page.evaluate((k) => localStorage.getItem(k), PREFS_KEY));
    assert.equal(prefs.prefsRev, 2);
    assert.equal(prefs.craftingEnabled, true);
    assert.deepEqual((await formState(t)).pill, ['HUD LITE', 'pill on']);
    await t.close();
  });

  test('a user-placed layout goes with the statuses, and the recipe window position is not sent', async () => {
    const slots = { hud: { xPct: 10, yPct: 20 }, crafting: { xPct: 30, yPct: 40 }, tracker: { xPct: 50, yPct: 60 }, minimap: { xPct: 70, yPct: 80 } };
    const store = JSON.stringify({ activeId: 'mine', profiles: [{ id: 'default', name: 'Default', slots: DEFAULT_SLOTS }, { id: 'mine', name: 'Mine', slots }], userPlaced: true });
    const prefs = JSON.stringify({ miniMapEnabled: true, miniMapOpacity: 70, miniMapScale: 1.3, prefsRev: 2 });
    const t = await h.open('index.html', { storage: { [LAYOUT_KEY]: store, [PREFS_KEY]: prefs } });
    await publishRuns(t, 1);
    const sent = traffic(await t.log());
    assert.deepEqual(sent.map((e) => e.invoke || e.emit), ['vdr_layout_set', 'vdr_mox_dev_env_keys', 'vdr_overlay_publish', 'vdr_crafting_tracked_publish', 'vdr_map_open', 'vdr-refinery']);
    assert.deepEqual(sent[0].args, { slots, apply: true, active: true });
    assert.deepEqual(sent[2].args.status.layout, slots.hud);
    assert.deepEqual(sent[3].args.status.layout, slots.tracker);
    assert.deepEqual(sent[4].args, { status: { visible: true, opacity: 70, scale: 1.3, layout: slots.minimap, title: 'CZ Mini Map' } });
    assert.deepEqual((await formState(t)).profiles, [['default', 'Default', false], ['mine', 'Mine', true]]);
    await t.close();
  });

  test('a start whose settings the layer could not read says so in one line, as text; any other says nothing', async () => {
    const cases = [
      ['the disk is full', 'Settings could not be read: the disk is full. Changes made now may not be kept.'],
      ['<img src=x onerror="window.__pwned=1">', 'Settings could not be read: <img src=x onerror="window.__pwned=1">. Changes made now may not be kept.'],
    ];
    for (const [reason, text] of cases) {
      const t = await h.open('index.html', { storageUnread: reason });
      await publishRuns(t, 1);
      assert.deepEqual(await lineState(t, 'storageNotice'), { text, hidden: false, className: 'afk-status err', children: 0 });
      assert.equal(await t.page.evaluate(() => window.__pwned), undefined);
      await t.close();
    }
    const t = await h.open('index.html');
    await publishRuns(t, 1);
    assert.deepEqual(await lineState(t, 'storageNotice'), { text: '', hidden: true, className: 'afk-status err', children: 0 });
    await t.close();
  });

  test('the panel says the overlays need a compositor only while there is none', async () => {
    const notice = 'The overlays need a compositor to blend with the game. Without one, each shows only what it draws, without transparency.';
    const shown = { text: notice, hidden: false, className: 'afk-status', children: 0 };
    const none = { text: '', hidden: true, className: 'afk-status', children: 0 };
    let t = await h.open('index.html', { composited: false });
    await publishRuns(t, 1);
    assert.deepEqual(await lineState(t, 'compositorNotice'), shown);
    await t.fire('vdr-compositor', true);
    assert.deepEqual(await lineState(t, 'compositorNotice'), none);
    // Only the native side speaks for the compositor.
    await t.fire('vdr-compositor', false, 'vdr-ops-hud');
    assert.deepEqual(await lineState(t, 'compositorNotice'), none);
    await t.fire('vdr-compositor', false);
    assert.deepEqual(await lineState(t, 'compositorNotice'), shown);
    await t.close();
    t = await h.open('index.html');
    await publishRuns(t, 1);
    assert.deepEqual(await lineState(t, 'compositorNotice'), none);
    await t.close();
  });

    test('the footer shows v— until the version is known, then the app version or the configured one', async () => {
    let t = await h.open('index.html', { version: pending() });
    await publishRuns(t, 1);
    assert.equal(await t.page.textContent('#appVer'), 'v—');
    // Asked twice: by the footer and by the update check.
    await t.settle('app:getVersion', '1.3.9');
    await t.settle('app:getVersion', '1.3.9');
    await t.page.waitForFunction(() => document.getElementById('appVer').textContent === 'v1.3.9');
    await t.close();
    t = await h.open('index.html', { version: reject('no version') });
    await t.page.waitForFunction(() => document.getElementById('appVer').textContent === 'v1.3.2');
    await t.close();
  });
});

describe('publish step', () => {
  test('a rejected HUD publish shows the failure as text and sends nothing after it', async () => {
    const failure = 'window build failed <img src=x onerror="window.__pwned=1">';
    const t = await h.open('index.html', { answers: { vdr_overlay_publish: reject(failure) } });
    await t.waitForInvoke('vdr_overlay_publish');
    await t.page.waitForFunction(() => !document.getElementById('hudError').hidden);
    await sleep(200);
    const sent = traffic(await t.log());
    assert.deepEqual(sent.map((e) => e.invoke || e.emit), ['vdr_layout_set', 'vdr_mox_dev_env_keys', 'vdr_crafting_place_config', 'vdr_overlay_publish']);
    assert.deepEqual(await lineState(t, 'hudError'), { text: 'HUD failed to open: ' + failure, hidden: false, className: 'afk-status err', children: 0 });
    assert.equal(await t.page.evaluate(() => window.__pwned), undefined);
    assert.ok(t.console.some((c) => c.type === 'error' && c.text.startsWith('[vdr] overlay publish failed')));

    // The next run that gets through clears the line.
    await t.answer('vdr_overlay_publish', null);
    await t.page.click('#btnApply');
    await publishRuns(t, 1);
    assert.equal((await lineState(t, 'hudError')).hidden, true);
    await t.close();
  });

  test('a rejected tracker publish stops the run too; the other commands fail silently', async () => {
    const t = await h.open('index.html', {
      answers: {
        vdr_layout_set: reject('nope'),
        vdr_crafting_place_config: reject('out of range'),
        vdr_crafting_tracked_publish: reject('tracker gone'),
      },
    });
    await t.page.waitForFunction(() => !document.getElementById('hudError').hidden);
    await sleep(200);
    assert.deepEqual(traffic(await t.log()).map((e) => e.invoke || e.emit), ['vdr_layout_set', 'vdr_mox_dev_env_keys', 'vdr_crafting_place_config', 'vdr_overlay_publish', 'vdr_crafting_tracked_publish']);
    assert.equal((await lineState(t, 'hudError')).text, 'HUD failed to open: tracker gone');

    await t.answer('vdr_crafting_tracked_publish', null);
    await t.answer('vdr_map_close', reject('no map'));
    await t.page.click('#btnApply');
    await publishRuns(t, 1);
    assert.equal((await lineState(t, 'hudError')).hidden, true);
    await t.close();
  });

  // [button, expected HUD status fields, lockTip]
  const buttons = [
    ['#btnLock', { interactive: false, visible: false }, { hidden: false, className: 'afk-status ok', text: 'HUD locked (click-through). Use Unlock HUD or Expand HUD here — overlay clicks will not register.' }],
    ['#btnUnlock', { interactive: true, visible: true, compact: true }, { hidden: true, text: '' }],
    ['#btnExpand', { interactive: true, visible: true, compact: false }, { hidden: true, text: '' }],
  ];
  for (const [button, status, tip] of buttons) {
    test(`${button} saves its change, publishes and refills the form`, async () => {
      const prefs = JSON.stringify({ compact: true, interactive: false, prefsRev: 2 });
      const t = await h.open('index.html', { storage: { [PREFS_KEY]: prefs } });
      await publishRuns(t, 1);
      await t.page.click('#btnLock'); // a tip to clear for the others
      await publishRuns(t, 2);
      await t.page.click(button);
      await publishRuns(t, 3);
      const publishes = await t.invokes('vdr_overlay_publish');
      const last = publishes.at(-1).args.status;
      for (const [k, v] of Object.entries(status)) assert.equal(last[k], v, k);
      const tipNow = await lineState(t, 'lockTip');
      for (const [k, v] of Object.entries(tip)) assert.equal(tipNow[k], v, k);
      const checked = await t.page.evaluate(() => [document.getElementById('togInteractive').checked, document.getElementById('togEnabled').checked]);
      assert.deepEqual(checked, [last.interactive, last.visible]);
      await t.close();
    });
  }

  test('form changes save and publish; the refinery select shows the custom field', async () => {
    const t = await h.open('index.html');
    await publishRuns(t, 1);
    await t.page.locator('#rngOpacity').fill('55');
    await publishRuns(t, 2);
    assert.equal((await t.invokes('vdr_overlay_publish')).at(-1).args.status.opacity, 55);
    assert.equal(await t.page.textContent('#opacityVal'), '55%');

    await t.page.selectOption('#selRefinery', 'custom');
    await publishRuns(t, 3);
    assert.equal(await t.page.locator('#customYieldField').isVisible(), true);
    await t.page.locator('#rngCustomYield').fill('62');
    await publishRuns(t, 4);
    const log = await t.log();
    assert.deepEqual(log.filter((e) => e.name === 'vdr-refinery').at(-1).payload, { yieldPct: 62, method: 'custom' });
    assert.equal((await t.invokes('vdr_crafting_tracked_publish')).at(-1).args.status.yieldPct, 62);
    // The HUD's status carries it too: a HUD page that loads later starts with it.
    assert.equal((await t.invokes('vdr_overlay_publish')).at(-1).args.status.yieldPct, 62);

    await t.page.check('#togMiniMap');
    await publishRuns(t, 5);
    assert.equal((await t.invokes('vdr_map_open')).length, 1);
    const stored = JSON.parse(await t.page.evaluate((k) => localStorage.getItem(k), PREFS_KEY));
    assert.deepEqual([stored.opacity, stored.refineryMethod, stored.refineryCustomPct, stored.miniMapEnabled], [55, 'custom', 62, true]);
    await t.close();
  });
});

describe('events from other windows', () => {
  test('the HUD lock notice stores the setting without publishing', async () => {
    const t = await h.open('index.html');
    await publishRuns(t, 1);
    const seq = lastSeq(await t.log());
    await t.fire('vdr-ops-hud-interactive', { interactive: 'false' });
    assert.equal(await t.page.isChecked('#togInteractive'), true);
    await t.fire('vdr-ops-hud-interactive', { interactive: false });
    assert.equal(await t.page.isChecked('#togInteractive'), false);
    await sleep(150);
    assert.deepEqual(traffic(await t.log(), seq), []);
    const stored = JSON.parse(await t.page.evaluate((k) => localStorage.getItem(k), PREFS_KEY));
    assert.equal(stored.interactive, false);
    await t.close();
  });

  for (const [action, expected, pill] of [
    ['compact', { visible: true, compact: true }, 'HUD LITE'],
    ['expand', { visible: true, compact: false, interactive: true }, 'HUD ON'],
  ]) {
    test(`the HUD's "${action}" action publishes without touching the mini map`, async () => {
      const t = await h.open('index.html', { storage: { [PREFS_KEY]: JSON.stringify({ interactive: false, prefsRev: 2 }) } });
      await publishRuns(t, 1);
      const seq = lastSeq(await t.log());
      await t.fire('vdr-ops-hud-user-action', { action }, 'vdr-ops-hud');
      await publishRuns(t, 2);
      const sent = traffic(await t.log(), seq);
      assert.deepEqual(sent.map((e) => e.invoke || e.emit), ['vdr_layout_set', 'vdr_crafting_place_config', 'vdr_overlay_publish', 'vdr_crafting_tracked_publish', 'vdr-refinery']);
      for (const [k, v] of Object.entries(expected)) assert.equal(sent[2].args.status[k], v, k);
      assert.equal(await t.page.textContent('#hudState'), pill);
      await t.close();
    });
  }

  test("the HUD's actions sent by any other window change nothing", async () => {
    const t = await h.open('index.html', { storage: { [PREFS_KEY]: JSON.stringify({ interactive: false, prefsRev: 2 }) } });
    await publishRuns(t, 1);
    const seq = lastSeq(await t.log());
    const before = await t.page.evaluate((k) => localStorage.getItem(k), PREFS_KEY);
    for (const [action, sender] of [['compact', null], ['expand', 'vdr-layout-editor'], ['afk-on', 'vdr-ops-crafting-tracked'], ['expand', 'main']]) {
      await t.fire('vdr-ops-hud-user-action', { action }, sender);
    }
    await sleep(150);
    assert.deepEqual(traffic(await t.log(), seq), []);
    assert.equal(await t.page.evaluate((k) => localStorage.getItem(k), PREFS_KEY), before);
    assert.equal(await t.page.isChecked('#togAfk'), false);
    await t.close();
  });

  test('each event counts only from the windows that may send it', async () => {
    const t = await h.open('index.html', { clock: true });
    await publishRuns(t, 1);
    const afkOn = async () => {
      await t.page.check('#togAfk');
      await t.waitForInvoke('vdr_send_wipe_visor');
    };
    await checkSenders(t, [
      { event: 'vdr-ops-hud-user-action', payload: { action: 'compact' }, from: ['vdr-ops-hud'] },
      { event: 'vdr-ops-hud-interactive', payload: { interactive: false }, from: [null] },
      { event: 'vdr-afk-force-off', payload: {}, from: [null], setup: afkOn },
      { event: 'vdr-layout-commit', payload: { slots: DEFAULT_SLOTS, saveAsName: 'Forged' }, from: ['vdr-layout-editor'] },
      { event: 'vdr-layout-cancel', payload: {}, from: ['vdr-layout-editor'] },
      { event: 'vdr-update-failed', payload: { error: 'a text of the sender' }, from: [null] },
    ]);
    await t.close();
  });

  test('an unknown action changes nothing', async () => {
    const t = await h.open('index.html');
    await publishRuns(t, 1);
    const seq = lastSeq(await t.log());
    await t.fire('vdr-ops-hud-user-action', { action: 'dance' }, 'vdr-ops-hud');
    await t.fire('vdr-ops-hud-user-action', undefined, 'vdr-ops-hud');
    await sleep(150);
    assert.deepEqual(traffic(await t.log(), seq), []);
    await t.close();
  });

  test('when one listener cannot be installed, the later ones are not tried', async () => {
    const t = await h.open('index.html', { failListen: { 'vdr-ops-hud-interactive': 'denied' } });
    await publishRuns(t, 1);
    await sleep(150);
    const listens = (await t.log()).filter((e) => e.kind === 'listen').map((e) => e.name);
    assert.deepEqual(listens, ['vdr-compositor', 'vdr-ops-hud-user-action', 'vdr-afk-force-off', 'vdr-ops-hud-interactive']);
    assert.deepEqual(t.errors, []);
    await t.close();
  });
});
