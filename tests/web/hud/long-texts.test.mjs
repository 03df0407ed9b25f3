// A trading text of a megabyte in the HUD's MOX tab: shown whole, as text, and drawn
// in bounded pieces that the engine lays out only near the view.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startHarness } from '../support/harness.mjs';
import { HUD_VIEWPORT, apply } from './hud.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const AT = Date.UTC(2026, 0, 5, 9, 7);
const long = (word) => `${word} <b>&amp;</b> `.repeat(60000) + '\nlast line';

// The body of the first row of a list as it is drawn, the list scrolled to its end.
function bodyAtEnd(t, list) {
  return t.page.evaluate((sel) => {
    const box = document.querySelector(sel);
    const body = box.querySelector('.mox-row .body');
    box.scrollTop = box.scrollHeight;
    const seen = box.getBoundingClientRect();
    const pieces = [...body.children];
    const last = pieces.at(-1)?.getBoundingClientRect();
    return {
      text: body.textContent,
      markup: body.querySelector(':not(.piece)') !== null,
      bounded: pieces.length > 0 && pieces.every((p) => p.textContent.length <= 16384),
      skippable: pieces.length > 0 && pieces.every((p) => getComputedStyle(p).contentVisibility === 'auto'),
      endInView: !!last && last.height > 0 && last.bottom > seen.top && last.top < seen.bottom,
    };
  }, list);
}

test('a megabyte alert and chat message are shown whole, in pieces drawn only near the view', async () => {
  const t = await h.open('ops-hud.html', { viewport: HUD_VIEWPORT });
  const alert = long('offer');
  const message = long('chat');
  await apply(t, {
    mox: {
      enabled: true,
      status: 'ok',
      unread: 0,
      notifications: [{ id: 1, message: alert, at: AT }],
      activeDeals: [],
      threads: [{ hash: 'h1', id: 0, title: 'Deal', otherParty: 'Trader', closed: false, unread: 0,
        messages: [{ id: 1, from: 'Trader', text: message, at: AT }] }],
    },
  });
  await t.page.click('#tabs .tab[data-tab="mox"]');
  const shown = { markup: false, bounded: true, skippable: true, endInView: true };
  const { text: alertText, ...alertLook } = await bodyAtEnd(t, '#moxAlertList');
  assert.equal(alertText, alert);
  assert.deepEqual(alertLook, shown);

  await t.page.click('#moxSubs [data-mox-sub="messages"]');
  await t.page.click('#moxChatList .open-btn');
  const { text: chatText, ...chatLook } = await bodyAtEnd(t, '#moxChatLog');
  assert.equal(chatText, message);
  assert.deepEqual(chatLook, shown);
  await t.close();
});
