// The reply readers on their own: no page needed, they are plain modules.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { moxTime, parseMoxDeals, parseMoxMessages, parseMoxNotes, readMoxList } from '../../../web/assets/trading/parse.js';
import { cutUnits, moxErrorReason, moxErrorStatus, moxReplyFailText } from '../../../web/assets/trading/text.js';

test('times: seconds below 10^12, milliseconds from there, 0 for anything unusable', () => {
  const cases = [
    [1700000000, 1700000000000],
    ['1700000000', 1700000000000],
    [999999999999, 999999999999000],
    [1000000000000, 1000000000000],
    [0, 0],
    [-5, 0],
    [NaN, 0],
    [Infinity, 0],
    [null, 0],
    ['soon', 0],
    [{}, 0],
  ];
  for (const [input, want] of cases) assert.equal(moxTime(input), want, String(input));
});

test('prices: en-US thousands from 1,000 on, currency after a blank, a dash without either', () => {
  const cases = [
    [{ deal_value: 1234567.8, deal_value_currency: ' auec ' }, '1,234,568 AUEC', 'AUEC'],
    [{ deal_value: -2500, currency: 'uec' }, '-2,500 UEC', 'UEC'],
    [{ deal_value: 999.5 }, '999.5', ''],
    [{ price: 12, currency: 'uec' }, '12 UEC', 'UEC'],
    [{ deal_value: 'lots', currency: 'uec' }, 'UEC', 'UEC'],
    [{}, '—', ''],
  ];
  for (const [fields, price, currency] of cases) {
    const { open } = parseMoxDeals([{ hash: 'h', ...fields }]);
    assert.deepEqual([open[0].price, open[0].currency], [price, currency], JSON.stringify(fields));
  }
});

test('deals: 8 open and 8 closed, most recently changed first; sides and names', () => {
  const entries = [];
  for (let i = 0; i < 12; i += 1) entries.push({ hash: `o${i}`, date_modified: 1700000000 + i });
  for (let i = 0; i < 10; i += 1) entries.push({ negotiation_hash: ` c${i} `, date_added: 1700000000 + i, date_closed: 1700001000 });
  entries.push({ listing_title: 'no hash' }, 'junk', null, [1]);
  const { open, closed } = parseMoxDeals({ data: { data: entries } });
  assert.deepEqual(open.map((d) => d.hash), ['o11', 'o10', 'o9', 'o8', 'o7', 'o6', 'o5', 'o4']);
  assert.deepEqual(closed.map((d) => d.hash), ['c9', 'c8', 'c7', 'c6', 'c5', 'c4', 'c3', 'c2']);
  assert.equal(closed[0].closedAt, 1700001000000);

  const [mine] = parseMoxDeals([
    { hash: 'x', is_listing_advertiser: 1, advertiser_name: 'Ann', advertiser_username: ' ann ', client_username: 'bob' },
  ]).open;
  assert.deepEqual([mine.selfNames, mine.otherNames, mine.otherParty, mine.title, mine.id], [['Ann'], ['bob'], 'bob', 'MOX deal', 0]);
  const [theirs] = parseMoxDeals([{ hash: 'y', is_listing_advertiser: 0, id: 7 }]).open;
  assert.deepEqual([theirs.otherParty, theirs.id], ['Advertiser', 7]);
});

test('notes and messages keep only usable entries, in their orders and limits', () => {
  const notes = parseMoxNotes([
    ...Array.from({ length: 30 }, (_, i) => ({ id: i, message: `n${i}`, date_added: 1700000000 + i })),
    { id: 'x', message: 'bad id' },
    { id: 99, message: '   ' },
    { id: 98, message: { text: 'object' } },
  ]);
  assert.equal(notes.length, 24);
  assert.deepEqual(notes.slice(0, 2).map((n) => n.id), [29, 28]);
  const messages = parseMoxMessages({ data: Array.from({ length: 25 }, (_, i) => ({ id: 25 - i, message: 'm', date_added: 1700000000 + (i % 3), api_name: 'Bot' })) });
  assert.equal(messages.length, 20);
  assert.ok(messages.every((m, i) => i === 0 || m.at > messages[i - 1].at || (m.at === messages[i - 1].at && m.id > messages[i - 1].id)));
  assert.equal(messages[0].from, 'Bot');
  assert.deepEqual([readMoxList({ data: 5 }), readMoxList('x')], [[], []]);
});

test('failure texts and the toast cut', () => {
  assert.equal(moxErrorReason('Error: request failed: mox_net: error: Timeout'), 'timeout');
  assert.equal(moxErrorReason({ status: 'INVALID_SECRET_KEY' }), 'invalid_secret_key');
  assert.equal(moxErrorReason(null), 'error');
  assert.equal(moxErrorStatus({ status: 'user_not_allowed' }), 'invalid-key');
  assert.equal(moxErrorStatus('mox_net:refused'), 'error');
  assert.equal(moxReplyFailText('negotiation_closed'), 'That deal is closed.');
  assert.equal(moxReplyFailText('message_too_long'), 'That reply is too long for MOX (2,000 bytes at most).');
  assert.equal(moxReplyFailText('invalid-app'), 'MOX did not allow this send. Save your Secret key again, then retry.');
  const text = 'a'.repeat(219) + '😀tail';
  assert.equal(cutUnits(text, 220), 'a'.repeat(219));
  assert.equal(cutUnits('b'.repeat(218) + '😀', 220), 'b'.repeat(218) + '😀');
});
