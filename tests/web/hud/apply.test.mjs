// The HUD's apply function, its lock and Lite states, its tabs and its start-up.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startHarness } from '../support/harness.mjs';
import { checkSenders } from '../support/senders.mjs';
import { apply, cls, openHud, readyReports, run, text } from './hud.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

function shellView(t) {
  return t.page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const tabs = [...document.querySelectorAll('#tabs .tab')];
    return {
      shell: $('shell').getAttribute('class'),
      opacity: $('shell').style.opacity,
      body: document.body.getAttribute('class'),
      lock: [$('lockPill').textContent, $('lockPill').getAttribute('class'), $('btnLock').textContent],
      shownTabs: tabs.filter((b) => getComputedStyle(b).display !== 'none').map((b) => b.dataset.tab),
      activeTab: tabs.filter((b) => b.classList.contains('active')).map((b) => b.dataset.tab),
      shownPanels: [...document.querySelectorAll('#fullPanel .panel')].filter((p) => getComputedStyle(p).display !== 'none').map((p) => p.id),
    };
  });
}

const userActions = async (t) => (await t.log()).filter((e) => e.kind === 'emit' && e.name === 'vdr-ops-hud-user-action').map((e) => e.payload);

describe('start-up', () => {
  test('starts on, full and unlocked with every tab, reports ready and listens', async () => {
    const t = await openHud(h);
    await run(t);
    const v = await shellView(t);
    assert.equal(v.shell, 'on');
    assert.equal(v.body, 'interactive');
    assert.deepEqual(v.lock, ['UNLOCKED', 'pill open', 'Lock']);
    assert.deepEqual(v.shownTabs, ['hangar', 'maps', 'tools', 'crafting', 'mox', 'guide']);
    assert.deepEqual(v.activeTab, ['hangar']);
    assert.deepEqual(v.shownPanels, ['panel-hangar']);
    const ready = (await t.invokes('vdr_verify_hud_ready'))[0].args;
    assert.deepEqual(ready, { ready: true, href: `${t.origin}/ops-hud.html`, title: 'Ops HUD' });
    assert.ok((await t.log()).some((e) => e.kind === 'listen' && e.name === 'vdr-ops-hud'));
    assert.equal(await t.page.evaluate(() => Object.keys(window).filter((k) => k.startsWith('__vdr')).sort().join()), '__vdrApplyOpsHud,__vdrHarness,__vdrHarnessConfig');
    assert.deepEqual(t.errors, []);
    await t.close();
  });

  test('applies a stored status before its ready report and again at the end', async () => {
    const status = { visible: true, compact: true, interactive: false, opacity: 50, modules: { czMaps: false } };
    const t = await openHud(h, { initScript: `window.__vdrOpsHudLast = ${JSON.stringify(status)};` });
    await run(t);
    const v = await shellView(t);
    assert.equal(v.shell, 'on compact');
    assert.equal(v.opacity, '0.5');
    assert.deepEqual(v.lock, ['LOCKED', 'pill lock', 'Unlock']);
    assert.ok(!v.shownTabs.includes('maps'));
    assert.deepEqual(await readyReports(t), [true, true, true]);
    await t.close();
  });

  test('applies every vdr-ops-hud payload, an absent one as an empty object', async () => {
    const t = await openHud(h);
    await run(t);
    await t.fire('vdr-ops-hud', { interactive: false });
    assert.equal(await text(t, 'lockPill'), 'LOCKED');
    await t.fire('vdr-ops-hud', undefined);
    assert.equal(await text(t, 'lockPill'), 'LOCKED');
    assert.deepEqual(await readyReports(t), [true, true, true]);
    await t.close();
  });
});

describe('senders', () => {
  const chat = { hash: 'h1', id: 0, title: 'Deal', otherParty: 'Trader', closed: false, messages: [], unread: 0 };
  const mox = { enabled: true, status: 'ok', unread: 0, notifications: [], activeDeals: [], threads: [chat] };
  const list = [{ trackId: 'a:1:aaaaa', name: 'Made up', qty: 1, mats: [{ name: 'Iron', amount: 3, unit: 'SCU' }] }];

  async function sendReply(t) {
    await apply(t, { mox });
    await t.page.click('#tabs .tab[data-tab="mox"]');
    await t.page.click('#moxSubs [data-mox-sub="messages"]');
    await t.page.click('#moxChatList .reply-btn');
    await t.page.fill('#moxReplyText', 'deal?');
    await t.page.click('#moxReplySend');
  }
  // The outcome the control panel would give the send just made.
  const outcomeOfLastSend = async (t) => {
    const send = (await userActions(t)).filter((p) => p.action === 'mox-reply').at(-1);
    return { moxReply: { ok: true, reason: 'ok', sendId: send.sendId } };
  };

  test('each event counts only from the windows that may send it', async () => {
    const t = await openHud(h, { label: 'vdr-ops-hud' });
    await run(t);
    await checkSenders(t, [
      { event: 'vdr-ops-hud', payload: outcomeOfLastSend, from: ['main', null], setup: sendReply },
      { event: 'vdr-crafting-tracked-data', payload: JSON.stringify(list), from: [null] },
      { event: 'vdr-refinery', payload: { yieldPct: 55 }, from: ['main'] },
      { event: 'vdr-ops-hud', payload: { visible: true, compact: true, interactive: false, opacity: 50 }, from: [null, 'main'] },
    ]);
    assert.deepEqual(t.errors, []);
    await t.close();
  });
});

describe('apply', () => {
  test('opacity is clamped to 0.4..1; a value that is no number changes nothing', async () => {
    const t = await openHud(h);
    await run(t);
    const cases = [
      [{ opacity: 0 }, '0.4'],
      [{ opacity: 150 }, '1'],
      [{ opacity: '92' }, '0.92'],
      [{ opacity: null }, '0.92'],
      [{}, '0.92'],
      [{ opacity: 'dim' }, '0.92'],
      [{ opacity: 55 }, '0.55'],
    ];
    for (const [status, expected] of cases) {
      await apply(t, status);
      assert.equal((await shellView(t)).opacity, expected, JSON.stringify(status));
    }
    await t.close();
  });

  test('visible switches the shell; every apply sends exactly one ready report', async () => {
    const t = await openHud(h);
    await run(t);
    const before = (await readyReports(t)).length;
    const steps = [
      [{ visible: false }, 'off', false],
      [{ mox: { enabled: false } }, 'off', false],
      [null, 'off', false],
      [42, 'off', false],
      [{ visible: true }, 'on', true],
      [{ interactive: true }, 'on', true],
    ];
    for (const [status, shell, ready] of steps) {
      await apply(t, status);
      assert.equal((await shellView(t)).shell, shell);
      assert.equal((await readyReports(t)).at(-1), ready);
    }
    assert.equal((await readyReports(t)).length, before + steps.length);
    await t.close();
  });

  test('module flags pick the tabs; a hidden active tab passes to the first shown one', async () => {
    const t = await openHud(h);
    await run(t);
    const cases = [
      [{}, ['hangar', 'maps', 'tools', 'crafting', 'guide'], 'hangar'],
      [{ czMaps: false }, ['hangar', 'tools', 'crafting', 'guide'], 'hangar'],
      [{ hangar: false, ruinVault: true }, ['hangar', 'maps', 'tools', 'crafting', 'guide'], 'hangar'],
      [{ hangar: false, ruinVault: false, czMaps: 0 }, ['maps', 'tools', 'crafting', 'guide'], 'maps'],
      [{ czMaps: false, hangar: false, ruinVault: false }, ['tools', 'crafting', 'guide'], 'tools'],
    ];
    for (const [mods, shown, active] of cases) {
      await apply(t, { modules: mods });
      const v = await shellView(t);
      assert.deepEqual(v.shownTabs, shown, JSON.stringify(mods));
      assert.deepEqual(v.activeTab, [active], JSON.stringify(mods));
      assert.deepEqual(v.shownPanels, [`panel-${active}`]);
    }
    await apply(t, { modules: { hangar: false, ruinVault: false, czMaps: false, czTools: false, crafting: false, guide: false } });
    const none = await shellView(t);
    assert.deepEqual([none.shownTabs, none.shownPanels], [[], []]);
    assert.deepEqual(await userActions(t), []);
    await t.close();
  });

  test('tab buttons switch panels in both lock states; the MOX tab reports that it was viewed', async () => {
    const t = await openHud(h);
    await run(t);
    await apply(t, { interactive: false });
    await t.page.click('button[data-tab="guide"]');
    assert.deepEqual((await shellView(t)).shownPanels, ['panel-guide']);
    await t.page.click('button[data-tab="mox"]');
    assert.deepEqual((await shellView(t)).shownPanels, ['panel-mox']);
    await run(t);
    assert.deepEqual(await userActions(t), [{ action: 'mox-viewed' }]);
    await t.close();
  });
});

describe('lock and Lite', () => {
  test('the lock button toggles the lock and tells the native side; locked, it is dimmed', async () => {
    // Locked, the window lets every click through: "Unlock" shows as no live button.
    const look = (t) => t.page.evaluate(() => {
      const s = getComputedStyle(document.getElementById('btnLock'));
      return [s.opacity, s.cursor];
    });
    const t = await openHud(h);
    await run(t);
    assert.deepEqual(await look(t), ['1', 'pointer']);
    await t.page.click('#btnLock');
    assert.deepEqual((await shellView(t)).lock, ['LOCKED', 'pill lock', 'Unlock']);
    assert.equal((await shellView(t)).body, 'locked');
    assert.deepEqual(await look(t), ['0.45', 'default']);
    await t.page.click('#btnLock');
    assert.deepEqual((await shellView(t)).lock, ['UNLOCKED', 'pill open', 'Lock']);
    assert.deepEqual(await look(t), ['1', 'pointer']);
    const calls = (await t.invokes('vdr_overlay_set_interactive')).map((e) => e.args);
    assert.deepEqual(calls, [{ interactive: false }, { interactive: true }]);
    await t.close();
  });

  test('statuses move the lock only when they say so or when they are whole', async () => {
    const t = await openHud(h);
    await run(t);
    const steps = [
      ['{interactive:false} locks without a command', { interactive: false }, 'LOCKED'],
      ['a trading update alone leaves the lock', { mox: { enabled: true, status: 'ok' } }, 'LOCKED'],
      ['{afk:true} alone leaves the lock', { afk: true }, 'LOCKED'],
      ['{compact:false} alone leaves the lock', { compact: false }, 'LOCKED'],
      ['a null status leaves the lock', null, 'LOCKED'],
      ['a whole status in the Lite form leaves the lock', { visible: true, compact: true }, 'LOCKED'],
      ['a whole full status without interactive unlocks', { visible: true, compact: false }, 'UNLOCKED'],
      ['{interactive:false} again', { interactive: false }, 'LOCKED'],
      ['interactive that is no boolean in a whole status unlocks', { visible: true, interactive: 'no' }, 'UNLOCKED'],
    ];
    for (const [name, status, pill] of steps) {
      await apply(t, status);
      assert.equal(await text(t, 'lockPill'), pill, name);
    }
    assert.deepEqual(await t.invokes('vdr_overlay_set_interactive'), []);
    await t.close();
  });

  test('Lite acts only while unlocked; Expand acts in both states and unlocks', async () => {
    const t = await openHud(h);
    await run(t);
    await apply(t, { interactive: false });
    await t.page.click('#btnLite');
    assert.equal(await cls(t, 'shell'), 'on');
    await apply(t, { interactive: true });
    await t.page.click('#btnLite');
    assert.equal(await cls(t, 'shell'), 'on compact');
    assert.equal(await t.page.evaluate(() => getComputedStyle(document.getElementById('fullPanel')).display), 'none');
    await apply(t, { interactive: false, compact: true });
    await t.page.click('#btnExpandLite');
    assert.equal(await cls(t, 'shell'), 'on');
    assert.equal(await text(t, 'lockPill'), 'UNLOCKED');
    await run(t);
    assert.deepEqual(await userActions(t), [{ action: 'compact' }, { action: 'expand' }]);
    await t.close();
  });
});

describe('without the page API', () => {
  test('the clocks and the timers run and nothing is sent', async () => {
    const t = await openHud(h, { initScript: 'delete window.__VDR__;' });
    await run(t, 2000);
    assert.match(await text(t, 'headerUtcClock'), /^\d\d:\d\d:\d\d$/);
    assert.match(await text(t, 'phaseLeft'), /^\d\d:\d\d:\d\d$/);
    await t.page.click('#btnLock');
    await t.page.click('#btnLock');
    await t.page.click('button[data-tab="tools"]');
    await t.page.click('.timer-card[data-id="cz1"] [data-act="start"]');
    assert.equal(await t.page.evaluate(() => document.querySelectorAll('.timer-card.running').length), 1);
    assert.deepEqual(t.errors, []);
    await t.close();
  });
});
