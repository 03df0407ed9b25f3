// The control panel's AFK loop on the fake clock: the switch, the HUD's actions and
// the exit switch-off; the banner publishes, the visor wipes and the result line.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { pending, reject, startHarness } from '../support/harness.mjs';
import { lastSeq, lineState, PREFS_KEY, publishRuns, traffic } from '../panel/panel.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const MESSAGE = 'PLAYER IS CURRENTLY AFK';
const PERIOD = 600000;
const banner = (visible, style = 'banner') => ({ invoke: 'vdr_afk_banner_publish', args: { status: { visible, message: MESSAGE, style } } });
const hudAfk = (afk) => ({ emitTo: 'vdr-ops-hud', payload: { afk } });
const WIPE = { invoke: 'vdr_send_wipe_visor', args: {} };

// Waits for the page's promises after a step of the clock.
const settle = () => new Promise((r) => setTimeout(r, 60));

async function openPanel(options = {}) {
  const t = await h.open('index.html', { clock: true, ...options });
  await publishRuns(t, 1);
  t.seq = lastSeq(await t.log());
  return t;
}

// What the loop sent since the page's start-up: the banner, the wipes and the HUD's
// {afk} events (the HUD's other events and the overlay publishes left out).
async function afkTraffic(t) {
  return traffic(await t.log(), t.seq)
    .filter((e) => e.invoke === 'vdr_afk_banner_publish' || e.invoke === 'vdr_send_wipe_visor' || (e.emitTo === 'vdr-ops-hud' && 'afk' in e.payload))
    .map((e) => (e.emitTo ? { emitTo: e.emitTo, payload: e.payload } : e));
}

const toggleTo = (t, on) =>
  t.page.evaluate((checked) => {
    const el = document.getElementById('togAfk');
    el.checked = checked;
    el.dispatchEvent(new Event('change'));
  }, on);
const hudAction = (t, action) => t.fire('vdr-ops-hud-user-action', { action }, 'vdr-ops-hud');
const switchState = (t) => t.page.evaluate(() => document.getElementById('togAfk').checked);

test('two ons give one banner publish and one wipe; the next wipe comes 600,000 ms after the start', async () => {
  const t = await openPanel();
  await toggleTo(t, true);
  await hudAction(t, 'afk-on');
  await settle();
  assert.deepEqual(await afkTraffic(t), [hudAfk(true), banner(true), WIPE]);
  assert.equal(await switchState(t), true);
  await t.page.clock.runFor(PERIOD - 1);
  await settle();
  assert.equal((await t.invokes('vdr_send_wipe_visor')).length, 1);
  await t.page.clock.runFor(1);
  await settle();
  assert.equal((await t.invokes('vdr_send_wipe_visor')).length, 2);
  await t.page.clock.runFor(PERIOD);
  await settle();
  assert.equal((await t.invokes('vdr_send_wipe_visor')).length, 3);
  assert.deepEqual(t.errors, []);
  await t.close();
});

test('off while off sends one hidden banner status and tells nobody', async () => {
  const t = await openPanel();
  await hudAction(t, 'afk-off');
  await settle();
  assert.deepEqual(await afkTraffic(t), [banner(false)]);
  assert.equal((await lineState(t, 'afkStatus')).hidden, true);
  await t.close();
});

test('off from the switch, the HUD or the exit hides the banner and stops the wipes', async () => {
  for (const off of [(t) => toggleTo(t, false), (t) => hudAction(t, 'afk-off'), (t) => t.fire('vdr-afk-force-off', {})]) {
    const t = await openPanel();
    await toggleTo(t, true);
    await settle();
    await off(t);
    await settle();
    assert.deepEqual(await afkTraffic(t), [hudAfk(true), banner(true), WIPE, banner(false), hudAfk(false)]);
    assert.equal(await switchState(t), false);
    assert.equal((await lineState(t, 'afkStatus')).hidden, true);
    await t.page.clock.runFor(3 * PERIOD);
    await settle();
    assert.equal((await t.invokes('vdr_send_wipe_visor')).length, 1);
    await t.close();
  }
});

test('a wipe that fails shows why, keeps AFK on and the next tick tries again', async () => {
  const cases = [
    ['voidreach_not_found', 'Could not find or focus Voidreach for wipe.'],
    ['voidreach_not_focused', 'Could not find or focus Voidreach for wipe.'],
    ['keystrokes <b>unavailable</b>', 'Wipe failed: keystrokes <b>unavailable</b>'],
    ['', 'Wipe failed: failed'],
  ];
  for (const [reason, shown] of cases) {
    const t = await openPanel({ answers: { vdr_send_wipe_visor: reject(reason) } });
    await toggleTo(t, true);
    await settle();
    await t.page.clock.runFor(PERIOD - 1000);
    assert.deepEqual(await lineState(t, 'afkStatus'), { text: shown, hidden: false, className: 'afk-status err', children: 0 }, reason);
    assert.equal(await switchState(t), true);
    await t.answer('vdr_send_wipe_visor', null);
    await t.page.clock.runFor(1000);
    await settle();
    assert.equal((await t.invokes('vdr_send_wipe_visor')).length, 2);
    assert.equal((await lineState(t, 'afkStatus')).text, 'AFK wipe sent.');
    await t.close();
  }
});

test('"AFK wipe sent." goes 4,000 ms after it appeared', async () => {
  const t = await openPanel();
  await toggleTo(t, true);
  await settle();
  assert.deepEqual(await lineState(t, 'afkStatus'), { text: 'AFK wipe sent.', hidden: false, className: 'afk-status ok', children: 0 });
  await t.page.clock.runFor(3999);
  assert.equal((await lineState(t, 'afkStatus')).hidden, false);
  await t.page.clock.runFor(1);
  assert.deepEqual(await lineState(t, 'afkStatus'), { text: '', hidden: true, className: 'afk-status ok', children: 0 });
  await t.close();
});

test('a rejected banner publish turns AFK back off and says so', async () => {
  for (const [reason, shown] of [['', 'Wipe failed: banner_failed'], ['no window', 'Wipe failed: no window']]) {
    const t = await openPanel({ answers: { vdr_afk_banner_publish: reject(reason) } });
    await toggleTo(t, true);
    await settle();
    assert.deepEqual(await afkTraffic(t), [hudAfk(true), banner(true), hudAfk(false)]);
    assert.equal(await switchState(t), false);
    assert.deepEqual(await lineState(t, 'afkStatus'), { text: shown, hidden: false, className: 'afk-status err', children: 0 });
    await t.page.clock.runFor(PERIOD);
    await settle();
    assert.equal((await t.invokes('vdr_send_wipe_visor')).length, 0);
    await t.close();
  }
});

test('the style setting republishes the banner only while AFK is on', async () => {
  const t = await openPanel();
  const choose = (style) =>
    t.page.evaluate((v) => {
      const el = document.getElementById('selAfkStyle');
      el.value = v;
      el.dispatchEvent(new Event('change'));
    }, style);
  await choose('subtle');
  await settle();
  assert.deepEqual(await afkTraffic(t), []);
  assert.equal(JSON.parse(await t.page.evaluate((k) => localStorage.getItem(k), PREFS_KEY)).afkStyle, 'subtle');
  await toggleTo(t, true);
  await settle();
  await choose('banner');
  await settle();
  await toggleTo(t, false);
  await settle();
  const sent = await afkTraffic(t);
  assert.deepEqual(sent.filter((e) => e.invoke === 'vdr_afk_banner_publish'), [banner(true, 'subtle'), banner(true, 'banner'), banner(false, 'banner')]);
  await t.close();
});

test('a stored style in capitals is sent in lower case', async () => {
  const t = await openPanel({ storage: { [PREFS_KEY]: JSON.stringify({ afkStyle: 'SUBTLE' }) } });
  await toggleTo(t, true);
  await settle();
  assert.deepEqual((await t.invokes('vdr_afk_banner_publish'))[0].args.status.style, 'subtle');
  await t.close();
});

test('switched off while the banner is on its way: no wipe, no repeat', async () => {
  const t = await openPanel({ answers: { vdr_afk_banner_publish: pending() } });
  await toggleTo(t, true);
  await toggleTo(t, false);
  await t.settle('vdr_afk_banner_publish', null);
  await t.settle('vdr_afk_banner_publish', null);
  await settle();
  await t.page.clock.runFor(2 * PERIOD);
  await settle();
  assert.deepEqual(await afkTraffic(t), [hudAfk(true), banner(true), banner(false), hudAfk(false)]);
  assert.equal(await switchState(t), false);
  await t.close();
});

test('a tick that finds a wipe in flight does nothing and shows nothing', async () => {
  const t = await openPanel({ answers: { vdr_send_wipe_visor: pending() } });
  await toggleTo(t, true);
  await settle();
  await t.page.clock.runFor(PERIOD);
  await settle();
  assert.equal((await t.invokes('vdr_send_wipe_visor')).length, 1);
  assert.equal((await lineState(t, 'afkStatus')).hidden, true);
  await t.settle('vdr_send_wipe_visor', null);
  await settle();
  assert.equal((await lineState(t, 'afkStatus')).text, 'AFK wipe sent.');
  await t.close();
});
