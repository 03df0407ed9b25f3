// The HUD guide's Crafting article, as the user reads it.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startHarness } from '../support/harness.mjs';
import { openHud } from './hud.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

test('the Crafting article says the catalogue works offline and credits its reference site by host name', async () => {
  const t = await openHud(h);
  await t.page.click('button[data-tab="guide"]');
  const paragraphs = await t.page.evaluate(() => {
    const article = [...document.querySelectorAll('#panel-guide article')].find((a) => a.querySelector('h4').textContent === 'Crafting');
    return [...article.querySelectorAll('p')].map((p) => p.innerText);
  });
  assert.equal(paragraphs.length, 3);
  const last = paragraphs[2];
  assert.ok(last.startsWith('Mat text color and size are adjustable under Tracker overlay in the control panel. '), last);
  const credit = last.slice(last.indexOf('. ') + 2);
  assert.match(credit, /offline/, credit);
  assert.match(credit, /\b[a-z0-9-]+(\.[a-z0-9-]+)+\.$/, credit);
  await t.close();
});
