// The trading-alert toast page: its apply function, the event, a status published
// before the page's script ran, and its look.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startHarness } from '../support/harness.mjs';
import { checkSenders } from '../support/senders.mjs';

const TOAST_VIEWPORT = { width: 420, height: 120 };

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

function openToast(options = {}) {
  return h.open('mox-toast.html', { viewport: TOAST_VIEWPORT, label: 'vdr-mox-toast', ...options });
}

function toastView(t) {
  return t.page.evaluate(() => ({
    cls: document.getElementById('toast').getAttribute('class') || '',
    label: document.getElementById('lbl').textContent,
    msg: document.getElementById('msg').textContent,
    msgChildren: document.getElementById('msg').children.length,
    last: window.__vdrMoxToastLast,
  }));
}

const applyToast = (t, status) => t.page.evaluate((s) => window.__vdrApplyMoxToast(s), status);

test('its status counts only from the native side', async () => {
  const t = await openToast();
  await checkSenders(t, [{ event: 'vdr-mox-toast', payload: { visible: true, message: 'a text of the sender' }, from: [null] }]);
  await t.close();
});

describe('apply', () => {
  test('starts hidden with its own words, listens and adds only its two globals', async () => {
    const t = await openToast();
    await t.waitFor((log) => log.some((e) => e.kind === 'listen' && e.name === 'vdr-mox-toast'), 'the listener');
    assert.deepEqual(await toastView(t), { cls: '', label: 'MOX', msg: 'New alert', msgChildren: 0, last: {} });
    const globals = await t.page.evaluate(() => Object.keys(window).filter((k) => k.startsWith('__vdr')).sort().join());
    assert.equal(globals, '__vdrApplyMoxToast,__vdrHarness,__vdrHarnessConfig,__vdrMoxToastLast');
    assert.deepEqual(t.errors, []);
    await t.close();
  });

  test('shows exactly for visible true, with the message set as text', async () => {
    const t = await openToast();
    const hostile = '<img src=x onerror="window.__pwned=1">Deal <b>closed</b>';
    const cases = [
      [{ visible: true, message: 'New offer on Quantum Drive' }, 'on', 'New offer on Quantum Drive'],
      [{ visible: true, message: hostile }, 'on', hostile],
      [{ visible: true }, 'on', 'MOX alert'],
      [{ visible: true, message: '   ' }, 'on', 'MOX alert'],
      [{ visible: true, message: 42 }, 'on', 'MOX alert'],
      // Hidden or not plainly visible: the last words stay while the toast goes.
      [{ visible: false, message: 'ignored' }, '', 'MOX alert'],
      [{ visible: 'true', message: 'ignored' }, '', 'MOX alert'],
      [{ visible: 1 }, '', 'MOX alert'],
    ];
    for (const [status, cls, msg] of cases) {
      await applyToast(t, status);
      const v = await toastView(t);
      assert.equal(v.cls, cls, JSON.stringify(status));
      assert.equal(v.msg, msg, JSON.stringify(status));
      assert.equal(v.msgChildren, 0);
      assert.deepEqual(v.last, status);
    }
    assert.equal(await t.page.evaluate(() => window.__pwned), undefined);
    await t.close();
  });

  test('a status that is not an object counts as none', async () => {
    const t = await openToast();
    await applyToast(t, { visible: true, message: 'up' });
    for (const status of [null, 7, 'visible', [true]]) {
      await applyToast(t, status);
      const v = await toastView(t);
      assert.equal(v.cls, '', JSON.stringify(status));
      assert.deepEqual(v.last, {});
      assert.equal(v.msg, 'up');
    }
    await t.close();
  });

  test('the event applies its payload, an absent one as none', async () => {
    const t = await openToast();
    await t.fire('vdr-mox-toast', { visible: true, message: 'By event' });
    assert.deepEqual(await toastView(t), {
      cls: 'on', label: 'MOX', msg: 'By event', msgChildren: 0, last: { visible: true, message: 'By event' },
    });
    await t.fire('vdr-mox-toast', undefined);
    const v = await toastView(t);
    assert.equal(v.cls, '');
    assert.deepEqual(v.last, {});
    await t.close();
  });

  test('a status published before the script ran is applied at load', async () => {
    const t = await openToast({ initScript: 'window.__vdrMoxToastLast = {"visible":true,"message":"Early note"};' });
    await t.waitFor((log) => log.some((e) => e.kind === 'listen'), 'the listener');
    const v = await toastView(t);
    assert.equal(v.cls, 'on');
    assert.equal(v.msg, 'Early note');
    assert.deepEqual(v.last, { visible: true, message: 'Early note' });
    await t.close();
  });
});

describe('look', () => {
  test('transparent, takes no pointer, 12 px in from the top and sides, two lines at most', async () => {
    const t = await openToast();
    await applyToast(t, { visible: true, message: 'word '.repeat(80) });
    // The toast slides in: its place is read once the slide has ended, however slow the machine.
    await t.page.waitForFunction(() => {
      const box = document.getElementById('toast');
      return box.classList.contains('on') && box.getAnimations().length === 0;
    });
    const look = await t.page.evaluate(() => {
      const box = document.getElementById('toast');
      const msg = document.getElementById('msg');
      const r = box.getBoundingClientRect();
      const cs = getComputedStyle(box);
      const lineHeight = parseFloat(getComputedStyle(msg).lineHeight);
      return {
        page: getComputedStyle(document.body).backgroundColor,
        html: getComputedStyle(document.documentElement).backgroundColor,
        pointer: getComputedStyle(document.body).pointerEvents,
        rect: [r.left, r.top, window.innerWidth - r.right],
        radius: cs.borderTopLeftRadius,
        border: cs.borderTopColor,
        opacity: cs.opacity,
        lines: Math.round(msg.getBoundingClientRect().height / lineHeight),
        label: [getComputedStyle(document.getElementById('lbl')).textTransform, getComputedStyle(document.getElementById('lbl')).color],
      };
    });
    assert.equal(look.page, 'rgba(0, 0, 0, 0)');
    assert.equal(look.html, 'rgba(0, 0, 0, 0)');
    assert.equal(look.pointer, 'none');
    assert.deepEqual(look.rect, [12, 12, 12]);
    assert.equal(look.radius, '8px');
    assert.equal(look.border, 'rgba(212, 175, 55, 0.55)');
    assert.equal(look.opacity, '1');
    assert.equal(look.lines, 2);
    assert.deepEqual(look.label, ['uppercase', 'rgb(212, 175, 55)']);
    await t.close();
  });
});

// What an overlay page draws matters to the layer only without a compositor (and, for
// the tracker, for its clicks: the tracker's own test): the report walks the whole page.
describe('what it draws', () => {
  const drawn = async (t) => (await t.log()).filter((e) => e.kind === 'drawn');
  const show = (t) => applyToast(t, { visible: true, message: 'Deal accepted' });

  test('is told only while no compositor blends the windows', async () => {
    const t = await openToast();
    await t.waitFor((log) => log.some((e) => e.kind === 'app' && e.call === 'isComposited'), 'the question');
    await show(t);
    await t.settleFrames();
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.deepEqual(await drawn(t), [], 'reported under a compositor');

    await t.fire('vdr-compositor', false);
    await t.waitFor((log) => log.some((e) => e.kind === 'drawn' && e.boxes.length > 0), 'the area once the compositor went');
    const count = (await drawn(t)).length;
    await t.fire('vdr-compositor', true);
    await applyToast(t, { visible: true, message: 'Another deal' });
    await t.settleFrames();
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal((await drawn(t)).length, count, 'reported once a compositor came back');
    assert.deepEqual(t.errors, []);
    await t.close();
  });

  test('without a compositor from the start, the shown toast is told', async () => {
    const t = await openToast({ composited: false });
    await show(t);
    await t.waitFor((log) => log.some((e) => e.kind === 'drawn' && e.boxes.length > 0), 'the shown toast\'s area');
    await t.close();
  });
});
