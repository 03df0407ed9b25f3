// What the page-test harness is the same in for both engines: the server over the
// built pages, the recording page API and the test's handle on its log.
import { createReadStream, existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = resolve(here, '../../..');
const recordingApiSource = readFileSync(join(here, 'recording-api.js'), 'utf8');

export const WAIT_MS = 5000;
export const BLANK_PATH = '/__harness_blank__';

const CONTENT_TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.webp': 'image/webp',
};

// The engine's environment: the test's own, with the fontconfig file of the
// harness's `fontconfig` option when it has one.
export function engineEnv(options) {
  return options.fontconfig ? { ...process.env, FONTCONFIG_FILE: options.fontconfig } : process.env;
}

export function distDir() {
  return resolve(process.env.VDR_DIST_DIR || join(repoRoot, 'dist'));
}

function serveStatic(root) {
  return createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (url.pathname === BLANK_PATH) {
      res.writeHead(200, { 'content-type': 'text/html' });
      res.end('<!doctype html><title>blank</title>');
      return;
    }
    let rel = decodeURIComponent(url.pathname);
    if (rel === '/' || rel === '') rel = '/index.html';
    const file = normalize(join(root, rel));
    if (!file.startsWith(root + sep) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404, { 'content-type': 'text/plain' });
      res.end('not found');
      return;
    }
    res.writeHead(200, { 'content-type': CONTENT_TYPES[extname(file)] || 'application/octet-stream' });
    createReadStream(file).pipe(res);
  });
}

/** The server over the built pages: {origin, close()}. */
export async function servePages() {
  const root = distDir();
  if (!existsSync(join(root, 'index.html'))) {
    throw new Error(`no built pages in ${root}: run "npm run build" in web/ first`);
  }
  const server = serveStatic(root);
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((r) => server.close(r)),
  };
}

export async function until(check, what, timeoutMs = WAIT_MS) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 15));
  }
}

/**
 * The recording page API with the test's answers, as the script that runs before
 * the page's own. `screenPixelRatio` is what the layer tells the page of its screen.
 */
export function recordingScript(options, screenPixelRatio) {
  const config = {
    answers: options.answers || {},
    version: options.version,
    name: options.name,
    label: options.label || 'main',
    openUrl: options.openUrl,
    failListen: options.failListen || {},
    secrets: options.secrets || {},
    secretsProtected: options.secretsProtected,
    storageUnread: options.storageUnread,
    composited: options.composited,
    screenPixelRatio,
  };
  return `window.__vdrHarnessConfig = ${JSON.stringify(config)};\n${recordingApiSource}`;
}

/** The test's own script before the page's, as source text. */
export function initScriptSource(initScript) {
  return typeof initScript === 'function' ? `(${initScript})();` : initScript;
}

/**
 * The handle a test gets from `open`, over a page object that can `evaluate`: the
 * log of the recording API and its controls; `extra` adds the engine's own parts.
 */
export function pageHandle(page, extra, waitMs = WAIT_MS) {
  const t = {
    page,
    log: () => page.evaluate(() => window.__vdrHarness.log.slice()),
    async invokes(cmd) {
      const log = await t.log();
      return log.filter((e) => e.kind === 'invoke' && (cmd === undefined || e.cmd === cmd));
    },
    async waitForInvoke(cmd, count = 1) {
      return until(async () => {
        const calls = await t.invokes(cmd);
        return calls.length >= count ? calls : null;
      }, `${count} call(s) of ${cmd}`, waitMs);
    },
    waitFor: (predicate, what = 'condition') =>
      until(async () => {
        const log = await t.log();
        return predicate(log) || null;
      }, what, waitMs),
    answer: (cmd, plan) => page.evaluate(([c, s]) => window.__vdrHarness.answer(c, s), [cmd, plan]),
    // Settles the oldest held call of a command (or 'app:getVersion', 'openUrl').
    async settle(cmd, plan) {
      const key = cmd.includes(':') || cmd === 'openUrl' ? cmd : `invoke:${cmd}`;
      await until(() => page.evaluate((k) => window.__vdrHarness.heldCount(k) > 0, key), `a held ${cmd}`, waitMs);
      return page.evaluate(([k, s]) => window.__vdrHarness.settle(k, s === undefined ? null : s), [key, plan]);
    },
    // The sender is the label of the window that emitted the event; none (null) for
    // the native side's own events.
    async fire(name, payload, sender = null) {
      await until(() => page.evaluate((n) => window.__vdrHarness.listenerCount(n) > 0, name), `a listener of ${name}`, waitMs);
      return page.evaluate(([n, p, s]) => window.__vdrHarness.fire(n, p, s), [name, payload, sender]);
    },
    secrets: () => page.evaluate(() => window.__vdrHarness.secrets()),
    // A page's look settles in the frame after a change: two frames later it is drawn.
    settleFrames: () =>
      page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(null))))),
  };
  return Object.assign(t, extra);
}
