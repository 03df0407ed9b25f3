// The tracker overlay page: its statuses, text settings, list, ticks and yield.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { pending, reject, startHarness } from '../support/harness.mjs';
import { listChanges, watchList } from '../support/drawing.mjs';
import { checkSenders } from '../support/senders.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const EMPTY_TEXT = 'No recipes on overlay. Add from Crafting, then Show on overlay.';
const HIDDEN_TEXT = 'Tracked recipes are hidden — Show on overlay from Crafting.';
const TRACKED_KEY = 'vdr.crafting.tracked.v1';

function card(extra = {}) {
  return {
    trackId: 'ballast:1:abcde',
    recipeId: 'ballast',
    name: 'Ballast',
    craftTimeSec: 90,
    qty: 1,
    overlayVisible: true,
    mats: [
      { name: 'Iron', amount: 1, unit: 'SCU', obtain: '', done: false },
      { name: 'Tin', amount: 3, unit: 'SCU', obtain: '', done: true, haveRaw: 2 },
    ],
    ...extra,
  };
}

function openTracker(list, options = {}) {
  const { answers, ...rest } = options;
  return h.open('crafting-tracked.html', {
    viewport: { width: 340, height: 560 },
    label: 'vdr-ops-crafting-tracked',
    answers: { vdr_crafting_tracked_get: JSON.stringify(list), ...answers },
    ...rest,
  });
}

// The list call is the page's last step at start; its answer is drawn in the same
// task, so any later look at the page sees the list.
async function booted(t) {
  await t.waitForInvoke('vdr_crafting_tracked_get');
  return t;
}

const apply = (t, status) => t.page.evaluate((s) => window.__vdrApplyCraftingTracked(s), status);

function view(t) {
  return t.page.evaluate(() => {
    const shell = document.getElementById('shell');
    const empty = document.getElementById('trackedEmpty');
    return {
      shown: getComputedStyle(shell).display !== 'none' && shell.classList.contains('on'),
      opacity: shell.style.opacity,
      color: shell.dataset.textColor,
      matSize: shell.style.getPropertyValue('--mat-size'),
      empty: empty.hidden ? null : empty.textContent,
      entries: [...document.querySelectorAll('#trackedGrid .entry')].map((e) => ({
        title: e.querySelector('.name').textContent,
        time: e.querySelector('.time').textContent,
        mats: [...e.querySelectorAll('.mat')].map((m) => ({
          line: m.querySelector('.line').textContent,
          hints: [...m.querySelectorAll('.hint')].map((x) => x.textContent),
          mark: m.querySelector('.mark').textContent,
          done: m.classList.contains('done'),
          tooltip: m.title,
        })),
        ready: e.querySelector('.ready')?.textContent ?? null,
      })),
    };
  });
}

describe('start-up', () => {
  test('draws the native list in white at 1.2, listens, and holds no page globals but its apply', async () => {
    const t = await booted(await openTracker([card({ qty: 3 }), card({ trackId: 'x', name: 'Hidden', overlayVisible: false })]));
    const v = await view(t);
    assert.equal(v.shown, true);
    assert.equal(v.color, 'white');
    assert.equal(v.matSize, '1.140rem');
    assert.equal(v.empty, null);
    assert.deepEqual(v.entries, [{
      title: 'Ballast ×3',
      time: '1m 30s',
      mats: [
        {
          line: 'Iron  0 / 1.333 raw',
          hints: ['Need 1.333 raw → 1 refined (recipe)', 'Your 0 raw → ~0 refined at this yield'],
          mark: '',
          done: false,
          tooltip: 'Need 1.333 raw → 1 refined (recipe). Your 0 raw → ~0 refined at this yield',
        },
        {
          line: 'Tin  2 / 4 raw',
          hints: ['Need 4 raw → 3 refined (recipe)', 'Your 2 raw → ~1.5 refined at this yield'],
          mark: '✓',
          done: true,
          tooltip: 'Need 4 raw → 3 refined (recipe). Your 2 raw → ~1.5 refined at this yield',
        },
      ],
      ready: null,
    }]);
    const names = (await t.log()).filter((e) => e.kind === 'listen').map((e) => e.name).sort();
    assert.deepEqual(names, ['vdr-crafting-tracked', 'vdr-crafting-tracked-data', 'vdr-refinery']);
    assert.equal(await t.page.title(), 'Tracker Overlay');
    assert.deepEqual(t.errors, []);
    await t.close();
  });

  test('the native list wins over page storage and is mirrored there; page storage stands in when the call fails',
    async () => {
      const stored = JSON.stringify([card({ trackId: 'local', name: 'Stored' })]);
      const cases = [
        [JSON.stringify([card({ name: 'Native' })]), 'Native', [card({ name: 'Native' })]],
        [reject('no native side'), 'Stored', JSON.parse(stored)],
      ];
      for (const [answer, title, mirrored] of cases) {
        const t = await booted(await openTracker([], {
          answers: { vdr_crafting_tracked_get: answer },
          storage: { [TRACKED_KEY]: stored },
        }));
        assert.deepEqual((await view(t)).entries.map((e) => e.title), [title]);
        assert.deepEqual(JSON.parse(await t.page.evaluate((k) => localStorage.getItem(k), TRACKED_KEY)), mirrored);
        assert.deepEqual(t.errors, []);
        await t.close();
      }
    });

  test('applies a stored status at start, and keeps the status list when the list call fails', async () => {
    const status = { visible: true, opacity: 80, textColor: 'green', yieldPct: 55, cardsJson: JSON.stringify([card()]) };
    const t = await booted(await openTracker([], {
      answers: { vdr_crafting_tracked_get: reject('no native side') },
      initScript: `window.__vdrCraftingTrackedLast = ${JSON.stringify(status)};`,
    }));
    const v = await view(t);
    assert.equal(v.opacity, '0.8');
    assert.equal(v.color, 'green');
    assert.equal(v.entries[0].mats[0].line, 'Iron  0 / 1.818 raw');
    assert.deepEqual(t.errors, []);
    await t.close();
  });
});

describe('apply', () => {
  test('the two empty texts', async () => {
    const t = await booted(await openTracker([]));
    const cases = [
      [[], EMPTY_TEXT],
      [[card({ overlayVisible: false })], HIDDEN_TEXT],
      ['not json', EMPTY_TEXT],
      [[card()], null],
    ];
    for (const [list, want] of cases) {
      await apply(t, { cardsJson: typeof list === 'string' ? list : JSON.stringify(list) });
      const v = await view(t);
      assert.equal(v.empty, want, JSON.stringify(list));
      assert.equal(v.entries.length, want === null ? 1 : 0);
    }
    await t.close();
  });

  test('text colour and size', async () => {
    const t = await booted(await openTracker([card()]));
    const cases = [
      [{ textSize: 1.2 }, 'white', '1.140rem'],
      [{ textSize: 1.8 }, 'white', '1.710rem'],
      [{ textSize: 0.5 }, 'white', '0.760rem'],
      [{ textSize: 1.0 }, 'white', '0.950rem'],
      [{ textSize: 'abc' }, 'white', '1.140rem'],
      [{ textColor: 'GREEN', textSize: 1.0 }, 'green', '0.950rem'],
      [{ textColor: 'Black' }, 'black', '1.140rem'],
      [{ textColor: 'red' }, 'white', '1.140rem'],
      [{ textColor: 'green' }, 'green', '1.140rem'],
      // A size alone takes the default colour.
      [{ textSize: 1.0 }, 'white', '0.950rem'],
      // Neither present: both stay.
      [{ textColor: 'green' }, 'green', '1.140rem'],
      [{ opacity: 90 }, 'green', '1.140rem'],
    ];
    for (const [status, color, size] of cases) {
      await apply(t, status);
      const v = await view(t);
      assert.deepEqual([v.color, v.matSize], [color, size], JSON.stringify(status));
    }
    // What the user sees: the material text takes the colour.
    const rgb = () => t.page.evaluate(() => getComputedStyle(document.querySelector('.mat .line')).color);
    await apply(t, { textColor: 'green' });
    assert.equal(await rgb(), 'rgb(77, 255, 138)');
    await apply(t, { textColor: 'black' });
    assert.equal(await rgb(), 'rgb(10, 10, 10)');
    await t.close();
  });

  test('opacity is clamped to 0.75..1; a status without a number keeps the last', async () => {
    const t = await booted(await openTracker([card()]));
    const cases = [[{ opacity: 40 }, '0.75'], [{ opacity: 92 }, '0.92'], [{}, '0.92'], [{ opacity: '50' }, '0.92'],
      [{ opacity: 150 }, '1']];
    for (const [status, want] of cases) {
      await apply(t, status);
      assert.equal((await view(t)).opacity, want, JSON.stringify(status));
    }
    await t.close();
  });

  test('visible false hides the page and keeps its list; the next visible status brings it back', async () => {
    const t = await booted(await openTracker([card()]));
    await apply(t, { visible: false, cardsJson: '[]' });
    let v = await view(t);
    assert.equal(v.shown, false);
    await apply(t, { visible: 'false' });
    v = await view(t);
    assert.equal(v.shown, true);
    assert.equal(v.empty, EMPTY_TEXT);
    await t.close();
  });

  test('a title with a quantity of 1 is the bare name; card texts stay text', async () => {
    const t = await booted(await openTracker([card({ qty: 1, name: '<b>Bold</b>' })]));
    const entry = (await view(t)).entries[0];
    assert.equal(entry.title, '<b>Bold</b>');
    assert.equal(await t.page.evaluate(() => document.querySelectorAll('#trackedGrid b').length), 0);
    await t.close();
  });
});

describe('ticks and yield', () => {
  test('ticking the last open material shows "Ready to craft" and sends the list once', async () => {
    const t = await booted(await openTracker([card()]));
    await t.page.click('.mat:not(.done)');
    await t.page.waitForSelector('.entry .ready');
    const v = await view(t);
    assert.equal(v.entries[0].ready, 'Ready to craft');
    assert.deepEqual(v.entries[0].mats.map((m) => [m.done, m.mark]), [[true, '✓'], [true, '✓']]);
    const sets = await t.invokes('vdr_crafting_tracked_set');
    assert.equal(sets.length, 1);
    const sent = JSON.parse(sets[0].args.json);
    assert.deepEqual(sent, [card({ mats: card().mats.map((m) => ({ ...m, done: true })) })]);
    // Page storage holds the same list, for a start without the native side.
    assert.equal(await t.page.evaluate((k) => localStorage.getItem(k), TRACKED_KEY), sets[0].args.json);
    // Ticking it again opens it once more.
    await t.page.click('.mat');
    await t.waitForInvoke('vdr_crafting_tracked_set', 2);
    await t.page.waitForFunction(() => !document.querySelector('.entry .ready'));
    assert.deepEqual((await view(t)).entries[0].mats.map((m) => m.done), [false, true]);
    await t.close();
  });

  // A tick reaches the page three times: its own save, then the native broadcast to
  // every window and to this one by name.
  test('a tick redraws the ticked card once, and the same list again draws nothing', async () => {
    const list = ['a', 'b', 'c'].map((n) => card({ trackId: `${n}:1:abcde`, name: n }));
    const t = await booted(await openTracker(list, { answers: { vdr_crafting_tracked_set: pending() } }));
    await watchList(t, '#trackedGrid');
    await t.page.click('#trackedGrid .entry:nth-child(2) .mat:not(.done)');
    const [set] = await t.waitForInvoke('vdr_crafting_tracked_set');
    for (let i = 0; i < 2; i += 1) await t.fire('vdr-crafting-tracked-data', set.args.json);
    await t.settle('vdr_crafting_tracked_set', null);
    await t.page.waitForSelector('#trackedGrid .entry:nth-child(2) .ready');
    assert.deepEqual(await listChanges(t), { added: 1, removed: 1, inside: 0 });
    assert.deepEqual((await view(t)).entries.map((e) => [e.title, e.ready]), [['a', null], ['b', 'Ready to craft'], ['c', null]]);
    await t.fire('vdr-crafting-tracked-data', set.args.json);
    await t.fire('vdr-refinery', { yieldPct: 75 }, 'main');
    assert.deepEqual(await listChanges(t), { added: 0, removed: 0, inside: 0 });
    // A kept entry still ticks the list as it stands now.
    await t.page.click('#trackedGrid .entry:nth-child(3) .mat:not(.done)');
    const sets = await t.waitForInvoke('vdr_crafting_tracked_set', 2);
    assert.deepEqual(JSON.parse(sets[1].args.json).map((c) => c.mats.map((m) => m.done)), [[false, true], [true, true], [true, true]]);
    await t.close();
  });

  test('with the save held, each tick starts from the list the last tick made', async () => {
    const t = await booted(await openTracker([card()], { answers: { vdr_crafting_tracked_set: pending() } }));
    const clicks = [['.mat:nth-child(1)', [true, true]], ['.mat:nth-child(2)', [true, false]], ['.mat:nth-child(1)', [false, false]]];
    for (const [i, [selector, done]] of clicks.entries()) {
      await t.page.click(selector);
      const sets = await t.waitForInvoke('vdr_crafting_tracked_set', i + 1);
      assert.deepEqual(JSON.parse(sets[i].args.json)[0].mats.map((m) => m.done), done, `click ${i + 1}`);
    }
    for (let i = 0; i < clicks.length; i += 1) await t.settle('vdr_crafting_tracked_set', null);
    await t.page.waitForFunction(() => document.querySelectorAll('.mat.done').length === 0);
    await t.close();
  });

  test('a yield of 55 from a status or from vdr-refinery changes every need; 0, below and non-numbers are ignored', async () => {
    const t = await booted(await openTracker([card()]));
    const needs = async () => (await view(t)).entries[0].mats.map((m) => m.line);
    await apply(t, { yieldPct: 55 });
    assert.deepEqual(await needs(), ['Iron  0 / 1.818 raw', 'Tin  2 / 5.455 raw']);
    await apply(t, { yieldPct: 0 });
    assert.deepEqual(await needs(), ['Iron  0 / 1.818 raw', 'Tin  2 / 5.455 raw']);
    await t.fire('vdr-refinery', { yieldPct: 95, method: 'proxa' }, 'main');
    assert.deepEqual(await needs(), ['Iron  0 / 1.053 raw', 'Tin  2 / 3.158 raw']);
    for (const payload of [{ yieldPct: 0 }, { yieldPct: -5 }, { yieldPct: '55' }, null, { yieldPct: null }]) {
      await t.fire('vdr-refinery', payload, 'main');
      assert.deepEqual(await needs(), ['Iron  0 / 1.053 raw', 'Tin  2 / 3.158 raw'], JSON.stringify(payload));
    }
    await t.fire('vdr-refinery', { yieldPct: 55 }, 'main');
    assert.deepEqual(await needs(), ['Iron  0 / 1.818 raw', 'Tin  2 / 5.455 raw']);
    await t.close();
  });
});

describe('edits that cannot be saved, cards without a trackId', () => {
  const FULL = 'No space left on device (os error 28)';
  const saveError = (t) => t.page.evaluate(() => {
    const line = document.getElementById('trackedSaveError');
    return line.hidden ? null : line.textContent;
  });

  test('a tick the native side could not save is undone and told in one line, until a save succeeds', async () => {
    const t = await booted(await openTracker([card()], { answers: { vdr_crafting_tracked_set: reject(FULL) } }));
    await t.page.click('.mat:not(.done)');
    await t.waitForInvoke('vdr_crafting_tracked_set');
    await t.page.waitForFunction(() => !document.getElementById('trackedSaveError').hidden);
    assert.equal(await saveError(t), `Could not save the change: ${FULL}. The list is shown as last saved.`);
    assert.deepEqual((await view(t)).entries[0].mats.map((m) => m.done), [false, true]);
    // The next tick starts from the list as saved.
    await t.answer('vdr_crafting_tracked_set', null);
    await t.page.click('.mat:nth-child(2)');
    const sets = await t.waitForInvoke('vdr_crafting_tracked_set', 2);
    assert.deepEqual(JSON.parse(sets[1].args.json)[0].mats.map((m) => m.done), [false, false]);
    await t.page.waitForFunction(() => document.getElementById('trackedSaveError').hidden);
    assert.deepEqual((await view(t)).entries[0].mats.map((m) => m.done), [false, false]);
    await t.close();
  });

  test('a tick on one of two cards without a trackId changes that card only', async () => {
    const { trackId, ...keyless } = card();
    const list = [{ ...keyless, name: 'First' }, { ...keyless, name: 'Hidden', overlayVisible: false },
      { ...keyless, name: 'Second' }];
    const t = await booted(await openTracker(list));
    await t.page.click('.entry:nth-child(2) .mat:nth-child(1)');
    const sets = await t.waitForInvoke('vdr_crafting_tracked_set');
    const sent = JSON.parse(sets[0].args.json);
    assert.deepEqual(sent.map((c) => [c.name, c.mats.map((m) => m.done)]),
      [['First', [false, true]], ['Hidden', [false, true]], ['Second', [true, true]]]);
    await t.close();
  });
});

describe('events and commands', () => {
  test('the list broadcast, delivered twice, draws the same list; a payload that is no text empties it', async () => {
    const t = await booted(await openTracker([]));
    const text = JSON.stringify([card({ qty: 2 })]);
    await t.fire('vdr-crafting-tracked-data', text);
    const once = await view(t);
    await t.fire('vdr-crafting-tracked-data', text);
    assert.deepEqual(await view(t), once);
    assert.equal(once.entries.length, 1);
    assert.equal(once.entries[0].title, 'Ballast ×2');
    await t.fire('vdr-crafting-tracked-data', [card()]);
    assert.equal((await view(t)).empty, EMPTY_TEXT);
    assert.equal((await t.invokes('vdr_crafting_tracked_set')).length, 0);
    await t.close();
  });

  test('each event counts only from the windows that may send it', async () => {
    const t = await booted(await openTracker([card()]));
    await checkSenders(t, [
      { event: 'vdr-crafting-tracked', payload: { opacity: 80, textColor: 'green' }, from: [null] },
      { event: 'vdr-crafting-tracked-data', payload: JSON.stringify([card({ trackId: 'made:1:up', name: 'Made up' })]), from: [null] },
      { event: 'vdr-refinery', payload: { yieldPct: 55 }, from: ['main'] },
    ]);
    await t.close();
  });

  test('the status event applies its payload, an absent one as an empty object', async () => {
    const t = await booted(await openTracker([card()]));
    await t.fire('vdr-crafting-tracked', { opacity: 40, textColor: 'black' });
    assert.deepEqual([(await view(t)).opacity, (await view(t)).color], ['0.75', 'black']);
    await t.fire('vdr-crafting-tracked', undefined);
    assert.equal((await view(t)).shown, true);
    assert.deepEqual(t.errors, []);
    await t.close();
  });

  test('"Recipes" opens the recipe search with the yield in force; a failure shows nothing', async () => {
    const t = await booted(await openTracker([card()], { answers: { vdr_crafting_open: reject('not there') } }));
    await apply(t, { yieldPct: 95 });
    await t.page.click('#btnOpenCraft');
    const calls = await t.waitForInvoke('vdr_crafting_open');
    assert.deepEqual(calls[0].args, { status: { visible: true, yieldPct: 95 } });
    assert.equal(await t.page.evaluate(() => document.getElementById('btnOpenCraft').title), 'Open recipe search');
    assert.deepEqual(t.errors, []);
    await t.close();
  });

  test('without its event subscriptions the page still applies statuses', async () => {
    const t = await h.open('crafting-tracked.html', {
      answers: { vdr_crafting_tracked_get: '[]' },
      failListen: { 'vdr-crafting-tracked': 'x', 'vdr-crafting-tracked-data': 'x', 'vdr-refinery': 'x' },
    });
    await booted(t);
    await apply(t, { cardsJson: JSON.stringify([card()]) });
    assert.equal((await view(t)).entries.length, 1);
    assert.deepEqual(t.errors, []);
    await t.close();
  });
});

describe('what the tracker draws', () => {
  // The last drawn area the page reported: the box around all its boxes.
  async function drawnExtent(t, what) {
    await t.settleFrames();
    await t.waitFor((l) => l.some((e) => e.kind === 'drawn'), what);
    const last = (await t.log()).filter((e) => e.kind === 'drawn').at(-1).boxes;
    assert.ok(last.length > 0, what);
    return {
      top: Math.min(...last.map((b) => b.y)),
      bottom: Math.max(...last.map((b) => b.y + b.height)),
      right: Math.max(...last.map((b) => b.x + b.width)),
    };
  }

  test('the drawn area is the head and the empty line, and grows and shrinks with the cards', async () => {
    const t = await booted(await openTracker([]));
    const empty = await drawnExtent(t, 'the empty tracker\'s drawn area');
    assert.ok(empty.top >= 0 && empty.bottom < 120 && empty.right <= 340, JSON.stringify(empty));

    await t.fire('vdr-crafting-tracked-data', JSON.stringify([card(), card({ trackId: 'ballast:2:fghij' })]));
    const two = await drawnExtent(t, 'two cards drawn');
    assert.ok(two.bottom > empty.bottom + 40, JSON.stringify({ empty, two }));

    await t.fire('vdr-crafting-tracked-data', '[]');
    assert.deepEqual(await drawnExtent(t, 'the cards gone'), empty);
    await t.close();
  });
});
