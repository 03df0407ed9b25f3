// The vault door and the contested-zone timers: full cycles on the fake clock, what
// they keep in local storage across a reload, how stored records load, and the lock.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startHarness } from '../support/harness.mjs';
import { RUIN_KEY, TOOLS_KEY, alignToSecond, apply, cls, liteView, openHud, run, stored, text } from './hud.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const START = Date.UTC(2026, 2, 3, 10, 15, 0);

function vaultView(t) {
  return t.page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    return {
      badge: [$('ruinBadge').textContent, $('ruinBadge').getAttribute('class')],
      door: [$('ruinPhaseVal').textContent, $('ruinPhaseVal').getAttribute('class')],
      leftLabel: $('ruinLeftLbl').textContent,
      left: $('ruinLeftVal').textContent,
      nextLabel: $('ruinNextLbl').textContent,
      next: $('ruinNextVal').textContent,
      noteShown: !$('ruinUnsynced').hidden,
      statsShown: !$('ruinSyncedStats').hidden,
    };
  });
}

const utcHm = (ms) => new Date(ms).toISOString().slice(11, 16);

function cardView(t, id) {
  return t.page.evaluate((i) => {
    const card = document.querySelector(`.timer-card[data-id="${i}"]`);
    return {
      time: card.querySelector('.time').textContent,
      state: card.querySelector('.state').textContent,
      start: card.querySelector('[data-act="start"]').textContent,
      running: card.classList.contains('running'),
    };
  }, id);
}

const clickCard = (t, id, act) => t.page.click(`.timer-card[data-id="${id}"] [data-act="${act}"]`);

describe('vault door', () => {
  test('not synced at first start: the note shows, the figures do not', async () => {
    const t = await openHud(h, { time: START });
    await run(t);
    assert.deepEqual(await vaultView(t), {
      badge: ['UNKNOWN', 'ruin-badge unknown'],
      door: ['UNKNOWN', 'val unknown'],
      leftLabel: 'Opens in',
      left: '--:--:--',
      nextLabel: 'Next open UTC',
      next: '--:--',
      noteShown: true,
      statsShown: false,
    });
    const lite = await liteView(t);
    assert.deepEqual([lite.ruin, lite.ruinTimer], [['UNKNOWN', 'phase unknown'], '--:--:--']);
    await t.close();
  });

  test('runs through a whole cycle from Door Opened Now and survives a reload', async () => {
    const t = await openHud(h, { time: START });
    await run(t);
    await alignToSecond(t);
    await t.page.click('#btnRuinOpened');
    const opened = JSON.parse(await stored(t, RUIN_KEY)).openedAtMs;
    assert.deepEqual(JSON.parse(await stored(t, RUIN_KEY)), { synced: true, openedAtMs: opened });
    let v = await vaultView(t);
    const lite = await liteView(t);
    assert.deepEqual(
      [v.badge, v.leftLabel, v.left, lite.ruinTimer, v.nextLabel, v.next, lite.ruin, v.noteShown, v.statsShown],
      [['OPEN', 'ruin-badge green'], 'Open for', '00:01:00', '00:01:00', 'Opened UTC', utcHm(opened), ['OPEN', 'phase green'], false, true],
    );

    // The tick repaints within a quarter second of each new second.
    await run(t, 50300);
    v = await vaultView(t);
    assert.deepEqual([v.badge, v.left], [['CLOSING', 'ruin-badge green'], '00:00:10']);

    await run(t, 10000);
    v = await vaultView(t);
    assert.deepEqual(
      [v.badge, v.door, v.leftLabel, v.left, v.nextLabel, v.next],
      [['CLOSED', 'ruin-badge red'], ['CLOSED', 'val red'], 'Opens in', '00:20:00', 'Next open UTC', utcHm(opened + 1260000)],
    );

    await t.reload();
    await run(t, 1200000);
    v = await vaultView(t);
    assert.deepEqual([v.badge[0], v.leftLabel, v.nextLabel, v.next], ['OPEN', 'Open for', 'Opened UTC', utcHm(opened + 1260000)]);
    assert.ok(['00:01:00', '00:00:59'].includes(v.left), v.left);

    await t.page.click('#btnLite');
    await t.page.click('#btnRuinResetLite');
    assert.deepEqual(JSON.parse(await stored(t, RUIN_KEY)), { synced: false, openedAtMs: 0 });
    assert.equal(await text(t, 'liteRuinPhase'), 'UNKNOWN');
    await t.page.click('#btnExpandLite');
    assert.equal((await vaultView(t)).badge[0], 'UNKNOWN');
    await t.close();
  });

  test('a marked opening in the future reads OPEN with a full minute', async () => {
    const t = await openHud(h, { time: START, storage: { [RUIN_KEY]: JSON.stringify({ synced: true, openedAtMs: START + 3600000 }) } });
    await run(t, 5000);
    const v = await vaultView(t);
    assert.deepEqual([v.badge[0], v.left], ['OPEN', '00:01:00']);
    await t.close();
  });

  for (const [name, record] of [
    ['synced with no opening', '{"synced":true,"openedAtMs":0}'],
    ['synced given as text', `{"synced":"true","openedAtMs":${START}}`],
    ['text that does not parse', '{"synced":true,'],
  ]) {
    test(`a stored state ${name} loads as not synced`, async () => {
      const t = await openHud(h, { time: START, storage: { [RUIN_KEY]: record } });
      await run(t);
      assert.equal((await vaultView(t)).badge[0], 'UNKNOWN');
      await t.close();
    });
  }

  test('the ruinVault module flag hides both vault blocks and keeps the state', async () => {
    const t = await openHud(h, { time: START, storage: { [RUIN_KEY]: JSON.stringify({ synced: true, openedAtMs: START - 1000 }) } });
    await run(t);
    await apply(t, { modules: { ruinVault: false } });
    assert.match(await cls(t, 'ruinVaultBlock'), /hidden-mod/);
    assert.match(await cls(t, 'liteRuin'), /hidden-mod/);
    await apply(t, { modules: {} });
    assert.doesNotMatch(await cls(t, 'ruinVaultBlock'), /hidden-mod/);
    assert.equal((await vaultView(t)).badge[0], 'OPEN');
    await t.close();
  });
});

describe('contested-zone timers', () => {
  test('builds seventeen cards by zone and category in catalogue order', async () => {
    const t = await openHud(h, { time: START });
    await run(t);
    const layout = await t.page.evaluate(() =>
      [...document.querySelectorAll('#toolTimers .zone-block')].map((z) => [
        z.querySelector('h4').textContent,
        [...z.children].slice(1).map((el) => (el.classList.contains('cat-label') ? `#${el.textContent}` : el.querySelector('.name').textContent)),
      ]),
    );
    assert.deepEqual(layout, [
      ['Checkmate', ['#Blue Keycards', 'Terminal 1', 'Terminal 2', 'Terminal 3', '#Compboards', 'Tablet 1', 'Tablet 2', 'Tablet 3']],
      ['Ruin Station', ['#Keycards', 'The Crypt', 'The Last Resort', 'The Wasteland', '#Compboards', 'Tablet 5', 'Tablet 6']],
      ['Obituary', ['#Blue Keycards', 'Terminal 1', 'Terminal 2', '#Compboards', 'Tablet 4', 'Tablet 7']],
      ['TOLV-WARDNEX', ['#Red Keycards', '-3-4', '-3-5']],
    ]);
    assert.deepEqual(await cardView(t, 'cz0'), { time: '00:15:00', state: 'Ready | 00:15:00 cycle', start: 'Start', running: false });
    assert.deepEqual(await cardView(t, 'cz16'), { time: '00:30:00', state: 'Ready | 00:30:00 cycle', start: 'Start', running: false });
    await t.close();
  });

  test('a timer runs to its end, is stored at start and at completion, and keeps running across a reload', async () => {
    const t = await openHud(h, { time: START });
    await run(t);
    await t.page.click('button[data-tab="tools"]');
    await alignToSecond(t);
    await clickCard(t, 'cz0', 'start');
    const start = await t.page.evaluate(() => Date.now());
    assert.deepEqual(await cardView(t, 'cz0'), { time: '00:15:00', state: 'Running | 00:15:00 cycle', start: 'Restart', running: true });
    const saved = JSON.parse(await stored(t, TOOLS_KEY));
    assert.equal(saved.length, 17);
    assert.deepEqual(
      { ...saved[0] },
      { id: 'cz0', zone: 'Checkmate', category: 'Blue Keycards', label: 'Terminal 1', durationMs: 900000, remainMs: 900000, running: true, endsAt: start + 900000 },
    );

    await run(t, 60300);
    assert.ok(['00:14:00', '00:13:59'].includes((await cardView(t, 'cz0')).time));

    await t.reload();
    await run(t, 1000);
    await t.page.click('button[data-tab="tools"]');
    assert.equal((await cardView(t, 'cz0')).start, 'Restart');
    await run(t, 840000);
    assert.deepEqual(await cardView(t, 'cz0'), { time: '00:15:00', state: 'Ready | 00:15:00 cycle', start: 'Start', running: false });
    const done = JSON.parse(await stored(t, TOOLS_KEY))[0];
    assert.deepEqual([done.running, done.endsAt, done.remainMs], [false, 0, 900000]);
    await t.close();
  });

  test('Restart begins the full duration again; Stop makes the timer idle', async () => {
    const t = await openHud(h, { time: START });
    await run(t);
    await t.page.click('button[data-tab="tools"]');
    await clickCard(t, 'cz3', 'start');
    await run(t, 120000);
    assert.ok((await cardView(t, 'cz3')).time.startsWith('00:28:'));
    await clickCard(t, 'cz3', 'start');
    assert.equal((await cardView(t, 'cz3')).time, '00:30:00');
    await clickCard(t, 'cz3', 'stop');
    assert.deepEqual(await cardView(t, 'cz3'), { time: '00:30:00', state: 'Ready | 00:30:00 cycle', start: 'Start', running: false });
    assert.equal(JSON.parse(await stored(t, TOOLS_KEY))[3].running, false);
    await t.close();
  });

  test('stored records merge with the catalogue', async () => {
    const later = START + 600000;
    const records = [
      { id: 'old-7', zone: 'Ruin Station', category: 'Keycards', label: 'The Last Resort', durationMs: 5000, running: true, endsAt: later },
      { id: 'cz8', zone: 'Ruin Station', category: 'Keycards', label: 'The Wasteland', running: true, endsAt: START - 1 },
      { id: 'cz9', zone: 'Somewhere', category: 'x', label: 'y', running: 'yes', endsAt: later },
      { id: 'cz99', zone: 'Gone', category: 'Gone', label: 'Gone', running: true, endsAt: later },
    ];
    const t = await openHud(h, { time: START, storage: { [TOOLS_KEY]: JSON.stringify(records) } });
    await run(t);
    const seven = await cardView(t, 'cz7');
    assert.equal(seven.state, 'Running | 00:30:00 cycle');
    assert.ok(seven.time.startsWith('00:09:') || seven.time === '00:10:00', seven.time);
    assert.equal((await cardView(t, 'cz8')).running, false);
    assert.equal((await cardView(t, 'cz9')).running, false);
    await t.close();
  });

  for (const [name, text] of [
    ['first element has no zone', JSON.stringify([{ id: 'cz1' }, { id: 'cz0', zone: 'Checkmate', category: 'Blue Keycards', label: 'Terminal 1', running: true, endsAt: START + 60000 }])],
    ['an element is no object', JSON.stringify([{ id: 'cz5', zone: 'Checkmate' }, null, { id: 'cz0', zone: 'Checkmate', running: true, endsAt: START + 60000 }])],
    ['text does not parse', '[{"id":'],
    ['not an array', '{"cz0":{"running":true}}'],
  ]) {
    test(`stored timers whose ${name} load all idle`, async () => {
      const t = await openHud(h, { time: START, storage: { [TOOLS_KEY]: text } });
      await run(t);
      const running = await t.page.evaluate(() => document.querySelectorAll('.timer-card.running').length);
      assert.equal(running, 0);
      await t.close();
    });
  }
});

describe('a locked HUD ignores its state buttons', () => {
  test('door, reset, timers, Lite and thumbnails do nothing; tabs still switch', async () => {
    const t = await openHud(h, { time: START, storage: { [RUIN_KEY]: JSON.stringify({ synced: true, openedAtMs: START - 100000 }) } });
    await run(t);
    await apply(t, { interactive: false });
    const before = await stored(t, RUIN_KEY);
    await t.page.click('#btnRuinOpened');
    await t.page.click('#btnRuinReset');
    await t.page.click('button[data-tab="tools"]');
    assert.match(await cls(t, 'panel-tools'), /active/);
    await clickCard(t, 'cz0', 'start');
    await t.page.click('#btnLite');
    await t.page.click('button[data-tab="maps"]');
    await t.page.waitForSelector('.map-thumb');
    await t.page.click('.map-thumb');
    await run(t);
    assert.equal(await stored(t, RUIN_KEY), before);
    assert.equal(await stored(t, 'vdr.czTools.v1'), null);
    assert.equal((await cardView(t, 'cz0')).running, false);
    assert.doesNotMatch(await cls(t, 'shell'), /compact/);
    const log = await t.log();
    assert.deepEqual(log.filter((e) => e.kind === 'emit' || (e.kind === 'invoke' && e.cmd === 'vdr_map_open')), []);
    assert.equal(await text(t, 'lockPill'), 'LOCKED');
    await t.close();
  });
});
