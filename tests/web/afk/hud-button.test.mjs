// The Ops HUD's AFK button: it asks the control panel to switch, shows the asked-for
// state at once, follows the panel's {afk} answers and works while the HUD is locked.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startHarness } from '../support/harness.mjs';
import { apply, openHud, run } from '../hud/hud.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const button = (t) =>
  t.page.evaluate(() => {
    const b = document.getElementById('btnAfk');
    return [b.textContent, b.getAttribute('class'), b.title];
  });
const actions = async (t) =>
  (await t.log()).filter((e) => e.kind === 'emit' && e.name === 'vdr-ops-hud-user-action').map((e) => e.payload.action);
const lockPill = (t) => t.page.evaluate(() => document.getElementById('lockPill').textContent);

test('a click asks for the other state and shows it at once, locked or not', async () => {
  const t = await openHud(h);
  await run(t);
  assert.deepEqual(await button(t), ['AFK', 'ghost', 'AFK banner + visor wipe']);
  await t.page.click('#btnAfk');
  assert.deepEqual(await button(t), ['AFK ON', 'ghost danger', 'AFK banner + visor wipe']);
  await apply(t, { interactive: false });
  await t.page.evaluate(() => document.getElementById('btnAfk').click());
  assert.deepEqual(await button(t), ['AFK', 'ghost', 'AFK banner + visor wipe']);
  await run(t);
  assert.deepEqual(await actions(t), ['afk-on', 'afk-off']);
  await t.close();
});

test("the control panel's {afk} answer confirms or corrects the button and leaves the lock", async () => {
  const t = await openHud(h);
  await run(t);
  await apply(t, { interactive: false });
  await t.page.evaluate(() => document.getElementById('btnAfk').click());
  await t.fire('vdr-ops-hud', { afk: false });
  assert.deepEqual((await button(t)).slice(0, 2), ['AFK', 'ghost']);
  await t.fire('vdr-ops-hud', { afk: true });
  assert.deepEqual((await button(t)).slice(0, 2), ['AFK ON', 'ghost danger']);
  assert.equal(await lockPill(t), 'LOCKED');
  // A status without a boolean afk leaves the button as it is.
  await apply(t, { afk: 'yes', interactive: false });
  assert.equal((await button(t))[0], 'AFK ON');
  await t.close();
});
