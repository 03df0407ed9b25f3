// The once-a-second repaint draws only what the HUD shows: the parts behind another
// tab, the Lite strip while the full form shows (and the reverse) and everything while
// the shell is off are left alone, their timers still run, and each part is drawn
// afresh the moment it shows. Clock texts keep their boxes' size.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startHarness } from '../support/harness.mjs';
import { TOOLS_KEY, apply, openHud, run, stored, text } from './hud.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const START = Date.UTC(2026, 2, 3, 10, 15, 0);
const REGIONS = { header: '#fullPanel > .utc-bar', hangar: '#panel-hangar', tools: '#panel-tools', lite: '#liteStrip' };

// Counts the page's writes below each region from now on. The hangar sync's own line
// and button are left out: they report a sync (every ten minutes), not the tick.
function watchWrites(t) {
  return t.page.evaluate((regions) => {
    const ofSync = (r) => {
      const el = r.target.nodeType === Node.ELEMENT_NODE ? r.target : r.target.parentElement;
      return !!el && !!el.closest('#hangarSyncSrc, #btnSync');
    };
    window.__writes = {};
    for (const [name, selector] of Object.entries(regions)) {
      window.__writes[name] = 0;
      new MutationObserver((records) => {
        window.__writes[name] += records.filter((r) => !ofSync(r)).length;
      }).observe(document.querySelector(selector), { subtree: true, childList: true, characterData: true, attributes: true });
    }
  }, REGIONS);
}

async function writesDuring(t, ms) {
  await t.page.evaluate(() => {
    for (const name of Object.keys(window.__writes)) window.__writes[name] = 0;
  });
  await run(t, ms);
  return t.page.evaluate(() => ({ ...window.__writes }));
}

const clockText = (sec) => [Math.floor(sec / 3600), Math.floor(sec / 60) % 60, sec % 60].map((n) => String(n).padStart(2, '0')).join(':');
const cardTime = (t, id) => t.page.evaluate((i) => document.querySelector(`.timer-card[data-id="${i}"] .time`).textContent, id);
const nowMs = (t) => t.page.evaluate(() => Date.now());

describe('repaint of the visible parts', () => {
  test('the tick draws the shown tab alone; a tab, the Lite strip and the shell catch up as they show', async () => {
    const t = await openHud(h, { time: START });
    await run(t);
    await t.page.click('button[data-tab="tools"]');
    await t.page.click('.timer-card[data-id="cz0"] [data-act="start"]');
    const endsAt = JSON.parse(await stored(t, TOOLS_KEY))[0].endsAt;
    await t.page.click('button[data-tab="hangar"]');
    await watchWrites(t);

    let writes = await writesDuring(t, 5000);
    assert.ok(writes.header > 0 && writes.hangar > 0, JSON.stringify(writes));
    assert.deepEqual([writes.tools, writes.lite], [0, 0]);

    await t.page.click('button[data-tab="tools"]');
    assert.equal(await cardTime(t, 'cz0'), clockText(Math.floor((endsAt - (await nowMs(t))) / 1000)));
    writes = await writesDuring(t, 3000);
    assert.ok(writes.header > 0 && writes.tools > 0, JSON.stringify(writes));
    assert.deepEqual([writes.hangar, writes.lite], [0, 0]);

    await apply(t, { compact: true });
    assert.equal(await text(t, 'liteUtcClock'), new Date(await nowMs(t)).toISOString().slice(11, 19));
    writes = await writesDuring(t, 3000);
    assert.ok(writes.lite > 0, JSON.stringify(writes));
    assert.deepEqual([writes.header, writes.hangar, writes.tools], [0, 0, 0]);
    await t.close();
  });

  test('while the shell is off nothing is drawn, yet a timer still ends and is stored', async () => {
    const t = await openHud(h, { time: START });
    await run(t);
    await t.page.click('button[data-tab="tools"]');
    await t.page.click('.timer-card[data-id="cz0"] [data-act="start"]');
    await apply(t, { visible: false });
    await watchWrites(t);
    const writes = await writesDuring(t, 901000);
    assert.deepEqual(writes, { header: 0, hangar: 0, tools: 0, lite: 0 });
    const record = JSON.parse(await stored(t, TOOLS_KEY))[0];
    assert.deepEqual([record.running, record.endsAt], [false, 0]);

    await apply(t, { visible: true });
    assert.equal(await cardTime(t, 'cz0'), '00:15:00');
    assert.equal(await text(t, 'headerUtcClock'), new Date(await nowMs(t)).toISOString().slice(11, 19));
    await t.close();
  });
});

describe('clock boxes', () => {
  test('keep their width and their neighbours whatever digits they show', async () => {
    const t = await openHud(h, { time: START });
    await run(t);
    const measure = (selectors) =>
      t.page.evaluate((list) => {
        const texts = ['--:--:--', '00:00:00', '11:11:11', '88:88:88', '23:59:07'];
        return list.map((selector) => {
          const el = document.querySelector(selector);
          const next = el.nextElementSibling;
          return texts.map((s) => {
            el.textContent = s;
            const box = el.getBoundingClientRect();
            return [box.width, box.height, next ? next.getBoundingClientRect().left : null].join(' ');
          });
        });
      }, selectors);
    const sizes = [
      ...(await measure(['#headerUtcClock'])),
      ...(await (async () => {
        await t.page.click('button[data-tab="tools"]');
        return measure(['.timer-card .time']);
      })()),
      ...(await (async () => {
        await apply(t, { compact: true });
        return measure(['#liteUtcClock', '#liteTimer', '#liteRuinTimer']);
      })()),
    ];
    for (const perText of sizes) assert.equal(new Set(perText).size, 1, perText.join(' | '));
    await t.close();
  });
});
