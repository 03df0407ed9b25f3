// The hangar clock: the built-in cycle at fixed moments, the four sources of the
// configuration and the countdown that never rises within one phase of one cycle.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { pending, reject, startHarness } from '../support/harness.mjs';
import {
  CFG_KEY,
  CYCLE_MS,
  HANGAR_HOST,
  HANGAR_SCRIPT_URL,
  OPEN_MS,
  T0,
  apply,
  hangarView,
  liteView,
  openHud,
  openHudAt,
  pageClockHm,
  run,
  runUntilSynced,
  stored,
  text,
} from './hud.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const hangarAt = (at, options) => openHudAt(h, at, options);

const G = 'led green';
const K = 'led black';
const R = 'led red';

describe('built-in cycle at fixed moments', () => {
  const cases = [
    { name: 'start of the open phase', at: T0, phase: 'GREEN', hangar: 'OPEN', label: 'Closes in', left: '01:05:00', status: 'Hangar Open', leds: [G, G, G, G, G], bar: '0%' },
    { name: 'just before the fourth lamp goes out', at: T0 + 2880266, phase: 'GREEN', label: 'Closes in', status: 'Hangar Open', leds: [G, G, K, K, K] },
    { name: 'fourth lamp out', at: T0 + 2880267, phase: 'GREEN', label: 'Closes in', status: 'CLOSING SOON', leds: [G, K, K, K, K] },
    { name: 'last minutes of the open phase', at: T0 + 3800000, phase: 'GREEN', status: 'CLOSING SOON', leds: [K, K, K, K, K], left: '00:01:40' },
    { name: 'start of the closed phase', at: T0 + 3900361, phase: 'RED', hangar: 'CLOSED', label: 'Opens in', left: '02:00:00', status: 'Hangar Closed', leds: [R, R, R, R, R] },
    { name: 'first lamp charged', at: T0 + 3900361 + 1440134, phase: 'RED', status: 'CHARGING', leds: [G, R, R, R, R] },
    { name: 'three fifths charged', at: T0 + 8220761, phase: 'RED', status: 'OPENING SOON', leds: [G, G, G, R, R] },
    { name: 'four fifths charged', at: T0 + 9660894, phase: 'RED', status: 'READY FOR INSERTION', leds: [G, G, G, G, R] },
    { name: 'one second before the start', at: T0 - 1000, phase: 'RED', label: 'Opens in', left: '00:00:01', status: 'READY FOR INSERTION', bar: '100%' },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const t = await hangarAt(c.at);
      const v = await hangarView(t);
      const lite = await liteView(t);
      assert.equal(v.phase, c.phase);
      assert.equal(lite.phase[0], c.phase);
      assert.equal(lite.phase[1], `phase ${c.phase === 'GREEN' ? 'green' : 'red'}`);
      assert.equal(v.hangar, c.phase === 'GREEN' ? 'OPEN' : 'CLOSED');
      assert.equal(v.statusClass, c.phase === 'GREEN' ? 'pill open' : 'pill');
      assert.equal(v.status, c.status);
      if (c.label) assert.equal(v.label, c.label);
      if (c.left) {
        assert.equal(v.left, c.left);
        assert.equal(lite.timer, c.left);
      }
      if (c.leds) {
        assert.deepEqual(v.leds, c.leds);
        assert.deepEqual(lite.leds, c.leds);
      }
      if (c.bar) assert.equal(v.bar, c.bar);
      await t.close();
    });
  }
});

describe('sources of the configuration', () => {
  const nativeCfg = { initialOpenTime: '2026-07-28T14:57:04.432-04:00', cycleDriftMs: 0, designOnlineMin: 60, designOfflineMin: 120 };
  const script = (online) =>
    [
      '(function(){ window.__fetchedScriptRan = true; })();',
      'const INITIAL_OPEN_TIME   =  new Date( "2026-07-28T14:57:04.432-04:00" );',
      'const CYCLE_DRIFT_MS=-250;',
      `const DESIGN_ONLINE_MIN = -5; const DESIGN_ONLINE_MIN\t=\t${online};`,
      'const DESIGN_OFFLINE_MIN = 120;',
    ].join('\n');

  test('native answer is applied as live and cached', async () => {
    const t = await hangarAt(T0, { answers: { vdr_hangar_zorvel_config: nativeCfg } });
    assert.equal(await text(t, 'hangarSyncSrc'), `Synced · ${HANGAR_HOST} · ${await pageClockHm(t, t.syncedAt)}`);
    assert.deepEqual(JSON.parse(await stored(t, CFG_KEY)), {
      initialOpenTimeMs: T0,
      cycleDriftMs: 0,
      designOnlineMin: 60,
      designOfflineMin: 120,
    });
    assert.equal(await text(t, 'phaseLeft'), '01:00:00');
    assert.deepEqual(t.outsideRequests, []);
    await t.close();
  });

  test('native answer given as script text is read with the same patterns', async () => {
    const t = await openHud(h, { time: T0, answers: { vdr_hangar_zorvel_config: script(50) } });
    await run(t);
    assert.match(await text(t, 'hangarSyncSrc'), /^Synced · /);
    assert.equal(JSON.parse(await stored(t, CFG_KEY)).designOnlineMin, 50);
    assert.equal(await t.page.evaluate(() => window.__fetchedScriptRan), undefined);
    await t.close();
  });

  test('rejected native call falls back to the page fetch, which only reads the script', async () => {
    const t = await openHud(h, {
      time: T0,
      answers: { vdr_hangar_zorvel_config: reject('zorvel app.js fetch: timeout') },
      routes: { [HANGAR_SCRIPT_URL]: { status: 200, contentType: 'text/javascript', body: script(70) } },
    });
    await run(t);
    assert.match(await text(t, 'hangarSyncSrc'), new RegExp(`^Synced · ${HANGAR_HOST.replace(/\./g, '\\.')} · \\d\\d:\\d\\d$`));
    // The minus sign after the first "=" leaves that place unmatched; the later one counts.
    assert.deepEqual(JSON.parse(await stored(t, CFG_KEY)), {
      initialOpenTimeMs: T0,
      cycleDriftMs: -250,
      designOnlineMin: 70,
      designOfflineMin: 120,
    });
    assert.deepEqual(t.outsideRequests, [{ method: 'GET', url: HANGAR_SCRIPT_URL }]);
    const ran = await t.page.evaluate(() => [window.__fetchedScriptRan, document.scripts.length]);
    assert.deepEqual(ran, [undefined, 1]);
    await t.close();
  });

  const rejectedAnswers = [
    ['a cycle of zero length', { ...nativeCfg, designOnlineMin: 65, cycleDriftMs: -11100000 }],
    ['a negative cycle', { ...nativeCfg, cycleDriftMs: -20000000 }],
    ['zero open minutes', { ...nativeCfg, designOnlineMin: 0 }],
    ['minutes as words', { ...nativeCfg, designOfflineMin: 'many' }],
    ['a start before 2023', { ...nativeCfg, initialOpenTime: '2020-01-01T00:00:00Z' }],
    ['a script without the start', 'const CYCLE_DRIFT_MS = 1; const DESIGN_ONLINE_MIN = 1; const DESIGN_OFFLINE_MIN = 1;'],
  ];
  for (const [name, answer] of rejectedAnswers) {
    test(`native answer with ${name} is rejected; a failed fetch then gives the cache`, async () => {
      const t = await openHud(h, { time: T0, answers: { vdr_hangar_zorvel_config: answer } });
      await run(t);
      assert.equal(await text(t, 'hangarSyncSrc'), `Offline — cached · ${await pageClockHm(t)}`);
      // The cache holds the built-in cycle, written at the first start.
      assert.deepEqual(JSON.parse(await stored(t, CFG_KEY)), {
        initialOpenTimeMs: T0,
        cycleDriftMs: 1027,
        designOnlineMin: 65,
        designOfflineMin: 120,
      });
      await t.close();
    });
  }

  test('fetch answering an error status counts as failed', async () => {
    const t = await openHud(h, {
      time: T0,
      answers: { vdr_hangar_zorvel_config: reject('x') },
      routes: { [HANGAR_SCRIPT_URL]: { status: 503, body: script(70) } },
    });
    await run(t);
    assert.match(await text(t, 'hangarSyncSrc'), /^Offline — cached · /);
    await t.close();
  });

  test('an earlier cache is used while offline', async () => {
    const cache = JSON.stringify({ initialOpenTimeMs: T0, cycleDriftMs: 0, designOnlineMin: 30, designOfflineMin: 30 });
    const t = await hangarAt(T0 + 1000, { storage: { [CFG_KEY]: cache }, answers: { vdr_hangar_zorvel_config: reject('x') } });
    assert.match(await text(t, 'hangarSyncSrc'), /^Offline — cached · /);
    assert.equal(await text(t, 'phaseLeft'), '00:29:59');
    await t.close();
  });

  test('without a usable cache the built-in cycle is the fallback', async () => {
    const t = await hangarAt(T0, {
      storage: { [CFG_KEY]: '{"initialOpenTimeMs":"soon"' },
      answers: { vdr_hangar_zorvel_config: reject('x') },
      initScript: `{
        const setItem = Storage.prototype.setItem;
        Storage.prototype.setItem = function (k, v) {
          if (k === '${CFG_KEY}') throw new DOMException('full', 'QuotaExceededError');
          return setItem.call(this, k, v);
        };
      }`,
    });
    await run(t);
    assert.equal(await text(t, 'hangarSyncSrc'), `Offline — fallback · ${await pageClockHm(t, t.syncedAt)}`);
    assert.equal(await text(t, 'phaseLeft'), '01:05:00');
    assert.deepEqual(t.errors, []);
    await t.close();
  });

  test('without the page API the page fetches the script itself', async () => {
    const t = await hangarAt(T0, {
      initScript: 'delete window.__VDR__;',
      routes: { [HANGAR_SCRIPT_URL]: { status: 200, body: script(65) } },
    });
    await run(t);
    assert.match(await text(t, 'hangarSyncSrc'), /^Synced · /);
    assert.equal(await text(t, 'headerUtcClock'), '18:57:04');
    assert.deepEqual(t.errors, []);
    await t.close();
  });
});

describe('syncing', () => {
  test('shows Syncing… and disables Sync now while a sync runs; a second press does not queue', async () => {
    const t = await openHud(h, { answers: { vdr_hangar_zorvel_config: pending() } });
    await run(t);
    assert.equal(await text(t, 'hangarSyncSrc'), 'Syncing…');
    assert.equal(await t.page.evaluate(() => document.getElementById('btnSync').disabled), true);
    await t.page.evaluate(() => document.getElementById('btnSync').click());
    await run(t);
    assert.equal((await t.invokes('vdr_hangar_zorvel_config')).length, 1);
    await t.settle('vdr_hangar_zorvel_config', { initialOpenTimeMs: T0, cycleDriftMs: 0, designOnlineMin: 60, designOfflineMin: 60 });
    await run(t);
    assert.match(await text(t, 'hangarSyncSrc'), /^Synced · /);
    assert.equal(await t.page.evaluate(() => document.getElementById('btnSync').disabled), false);
    await t.close();
  });

  test('Sync now syncs while unlocked, does nothing while locked; the timed sync runs every ten minutes', async () => {
    const t = await openHud(h);
    await run(t);
    const calls = async () => (await t.invokes('vdr_hangar_zorvel_config')).length;
    assert.equal(await calls(), 1);
    await t.page.click('#btnSync');
    await run(t);
    assert.equal(await calls(), 2);
    await apply(t, { interactive: false });
    await t.page.click('#btnSync');
    await run(t);
    assert.equal(await calls(), 2);
    await run(t, 600000);
    assert.equal(await calls(), 3);
    await t.close();
  });
});

describe('countdown never rises within one phase of one cycle', () => {
  test('a clock set back keeps the value shown; a new configuration shows the new value', async () => {
    const at = T0 + 600000;
    const t = await hangarAt(at);
    assert.equal(await text(t, 'phaseLeft'), '00:55:00');
    await t.page.clock.setFixedTime(at - 5000);
    await run(t, 600);
    assert.equal(await text(t, 'phaseLeft'), '00:55:00');
    await t.page.click('#btnSync');
    await runUntilSynced(t);
    await run(t, 600);
    assert.equal(await text(t, 'phaseLeft'), '00:55:05');
    await t.close();
  });

  test('a page that slept through a phase shows the next cycle afresh', async () => {
    const at = T0 + OPEN_MS - 100000;
    const t = await hangarAt(at);
    assert.equal(await text(t, 'phaseLeft'), '00:01:40');
    await t.page.clock.setFixedTime(at + CYCLE_MS);
    await run(t, 600);
    assert.equal(await text(t, 'phaseVal'), 'GREEN');
    assert.equal(await text(t, 'phaseLeft'), '00:01:40');
    await t.page.clock.setFixedTime(T0 + 2 * CYCLE_MS + 1000);
    await run(t, 600);
    assert.equal(await text(t, 'phaseLeft'), '01:04:59');
    await t.close();
  });

  test('counts down second by second', async () => {
    const t = await openHud(h, { time: T0 + 1000 });
    await run(t, 1000);
    const before = await text(t, 'phaseLeft');
    await run(t, 3000);
    const toSeconds = (s) => s.split(':').reduce((a, b) => a * 60 + Number(b), 0);
    assert.equal(toSeconds(before) - toSeconds(await text(t, 'phaseLeft')), 3);
    await t.close();
  });
});
