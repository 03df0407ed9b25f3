import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { reject, startHarness } from '../support/harness.mjs';
import { DOWNLOAD_HOST, RELEASE_URL, lineState, sleep } from './panel.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(() => h.stop());

const LINUX_UA = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Safari/537.36';
const WINDOWS_UA = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Safari/537.36';
const SHA = 'c0ffee'.padEnd(64, '0');
const entry = (name) => ({ url: `https://${DOWNLOAD_HOST}/downloads/voidreach-revuvovu/${name}`, sha256: SHA.toUpperCase(), fileName: ` ${name} ` });
const release = (version, over = {}) => ({ version, windows: entry('setup.exe'), linux: entry('setup.AppImage'), ...over });

async function openWith(reply, options = {}) {
  const t = await h.open('index.html', { userAgent: LINUX_UA, ...options, routes: { [RELEASE_URL]: reply } });
  return t;
}

const modalShown = (t) => t.page.waitForFunction(() => !document.getElementById('updateModal').hidden);

// The check is done once the page has its version and the release request was answered.
async function checkSettled(t) {
  await t.waitFor((log) => log.some((e) => e.kind === 'app'), 'the version question');
  await t.page.waitForFunction(() => document.getElementById('appVer').textContent !== 'v—');
  for (let i = 0; i < 100 && !t.outsideRequests.length; i += 1) await sleep(10);
  await sleep(250);
}

describe('offer', () => {
  test('a strictly newer release for this platform opens the dialog', async () => {
    const t = await openWith({ json: release(' v1.3.3 ') });
    await modalShown(t);
    assert.equal(await t.page.textContent('#updateCopy'), `Voidreach Divirura v1.3.3 is on ${DOWNLOAD_HOST} (you have 1.3.2).`);
    assert.equal(await t.page.evaluate(() => document.activeElement.id), 'btnUpdateNow');
    assert.deepEqual(t.outsideRequests, [{ method: 'GET', url: RELEASE_URL }]);
    await t.close();
  });

  // [what, reply, user agent]
  const silent = [
    ['the same version', { json: release('1.3.2') }, LINUX_UA],
    ['an older version', { json: release('1.2.9') }, LINUX_UA],
    ['a version without patch number', { json: release('2.0') }, LINUX_UA],
    ['an error status', { status: 500, json: release('9.0.0') }, LINUX_UA],
    ['a body that is not JSON', { body: '<html>oops</html>' }, LINUX_UA],
    ['no linux entry on Linux', { json: release('9.0.0', { linux: null }) }, LINUX_UA],
    ['a linux entry on another host', { json: release('9.0.0', { linux: { ...entry('x'), url: 'https://evil.example/downloads/voidreach-revuvovu/x' } }) }, LINUX_UA],
    ['no windows entry on Windows', { json: release('9.0.0', { windows: { ...entry('x'), sha256: 'abc' } }) }, WINDOWS_UA],
  ];
  for (const [what, reply, ua] of silent) {
    test(`nothing is offered for ${what}`, async () => {
      const t = await openWith(reply, { userAgent: ua });
      await checkSettled(t);
      assert.equal(await t.page.locator('#updateModal').isHidden(), true);
      assert.equal((await lineState(t, 'updateStatus')).hidden, true);
      await t.close();
    });
  }

  test('a hostile version text is shown literally', async () => {
    const version = '1.4.0<img src=x onerror="window.__pwned=1"><b>bold</b>';
    const t = await openWith({ json: release(version) });
    await modalShown(t);
    assert.equal(await t.page.textContent('#updateCopy'), `Voidreach Divirura ${version} is on ${DOWNLOAD_HOST} (you have 1.3.2).`);
    assert.equal(await t.page.evaluate(() => document.querySelectorAll('#updateModal img, #updateModal b').length), 0);
    await sleep(100);
    assert.equal(await t.page.evaluate(() => window.__pwned), undefined);
    await t.close();
  });

  test('the running version comes from the app; a newer one is not offered again', async () => {
    const t = await openWith({ json: release('1.3.3') }, { version: '1.4.0' });
    await checkSettled(t);
    assert.equal(await t.page.locator('#updateModal').isHidden(), true);
    assert.equal(await t.page.textContent('#appVer'), 'v1.4.0');
    await t.close();
  });

  for (const [elapsed, offered] of [[7000, true], [8000, false]]) {
    test(`a reply after ${elapsed} ms is ${offered ? '' : 'not '}offered`, async () => {
      let held = null;
      const t = await openWith(
        (route) => {
          held = route;
        },
        { clock: true },
      );
      for (let i = 0; i < 200 && !held; i += 1) await sleep(10);
      assert.ok(held, 'the release request went out');
      await t.page.clock.runFor(elapsed);
      await held
        .fulfill({ status: 200, contentType: 'application/json', headers: { 'access-control-allow-origin': '*' }, body: JSON.stringify(release('1.3.3')) })
        .catch(() => {});
      await sleep(300);
      assert.equal(await t.page.locator('#updateModal').isVisible(), offered);
      await t.close();
    });
  }
});

describe('install', () => {
  test('Update sends the Linux entry, lower-cased and trimmed; a rejection re-enables the button', async () => {
    const t = await openWith({ json: release('1.3.3') }, { answers: { vdr_update_install: reject('download host not allowed') } });
    await modalShown(t);
    await t.page.click('#btnUpdateNow');
    const [call] = await t.waitForInvoke('vdr_update_install');
    assert.deepEqual(call.args, { url: `https://${DOWNLOAD_HOST}/downloads/voidreach-revuvovu/setup.AppImage`, sha256: SHA, fileName: 'setup.AppImage' });
    await t.page.waitForFunction(() => document.getElementById('updateStatus').textContent.startsWith('Update failed'));
    assert.equal(await t.page.textContent('#updateStatus'), 'Update failed: download host not allowed');
    assert.equal(await t.page.isEnabled('#btnUpdateNow'), true);
    await t.close();
  });

  test('on Windows the windows entry is sent', async () => {
    const t = await openWith({ json: release('1.3.3') }, { userAgent: WINDOWS_UA });
    await modalShown(t);
    await t.page.click('#btnUpdateNow');
    const [call] = await t.waitForInvoke('vdr_update_install');
    assert.equal(call.args.fileName, 'setup.exe');
    await t.close();
  });

  test('while installing the button stays disabled; a later failure is reported', async () => {
    const t = await openWith({ json: release('1.3.3') }, { answers: { vdr_update_install: null } });
    await modalShown(t);
    await t.page.click('#btnUpdateNow');
    await t.waitForInvoke('vdr_update_install');
    assert.equal(await t.page.textContent('#updateStatus'), 'Downloading update…');
    assert.equal(await t.page.isDisabled('#btnUpdateNow'), true);
    await t.fire('vdr-update-failed', { error: 'bad checksum <i>x</i>' });
    assert.deepEqual(await lineState(t, 'updateStatus'), { text: 'Update failed: bad checksum <i>x</i>', hidden: false, className: 'afk-status', children: 0 });
    await t.fire('vdr-update-failed', {});
    assert.equal(await t.page.textContent('#updateStatus'), 'Update failed: unknown');
    await t.fire('vdr-update-failed', { error: '' });
    assert.equal(await t.page.textContent('#updateStatus'), 'Update failed: unknown');
    assert.equal(await t.page.isDisabled('#btnUpdateNow'), true);
    await t.close();
  });

  test('Later hides the dialog without installing', async () => {
    const t = await openWith({ json: release('1.3.3') });
    await modalShown(t);
    await t.page.click('#btnUpdateLater');
    assert.equal(await t.page.locator('#updateModal').isHidden(), true);
    await sleep(100);
    assert.deepEqual(await t.invokes('vdr_update_install'), []);
    await t.close();
  });
});
