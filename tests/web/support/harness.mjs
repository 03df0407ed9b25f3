/*
 * Page-test harness: real headless Chromium on the built pages, with a recording page
 * API in place of the native layer.
 *
 *   import { test, before, after } from 'node:test';
 *   import assert from 'node:assert/strict';
 *   import { startHarness, reject, pending, byArg } from '../support/harness.mjs';
 *
 *   let h;
 *   before(async () => { h = await startHarness(); });   // server over dist + Chromium
 *   after(() => h.stop());
 *
 *   test('example', async () => {
 *     const t = await h.open('index.html', {
 *       answers: {                      // per command; unlisted commands answer null
 *         vdr_overlay_publish: null,    //   a value: resolves with it
 *         vdr_crafting_tracked_persist: reject('disk full'),   // rejects with the text
 *         vdr_update_install: pending(),  // held until t.settle('vdr_update_install', ...)
 *         vdr_mox_get: byArg('path', { '/a/': [1] }, reject('no')),  // by one argument
 *       },
 *       version: '1.3.2',               // app.getVersion answer (a plan like the above)
 *       storage: { 'vdr.overlay.prefs.v1': '{...}' },  // local storage before the page
 *       clock: { time: Date.UTC(2025, 0, 1) },          // fake timers; see below
 *       routes: {                        // outside addresses; unlisted ones fail
 *         'https://host.example/path': { status: 200, json: { ok: true } },
 *         'https://slow.example/x': { hang: true },     // never answers
 *       },
 *       label: 'main',                   // this window's label (for emitTo delivery; the sender of its events)
 *       userAgent: '...',                // optional
 *       initScript: 'window.__vdrOpsHudLast = {...}',  // runs after the API, before the page
 *       failListen: { 'vdr-update-failed': 'boom' },   // listen() rejects for these names
 *       secrets: { 'name': 'value' },    // protected storage before the page (kind 'secret' in the log)
 *       secretsProtected: false,         // set() answers {protected: false}: kept for this run only
 *     });
 *     await t.waitForInvoke('vdr_overlay_publish');
 *     const log = await t.log();        // [{seq, at (page clock), kind: 'invoke'|'emit'|'emitTo'|'listen'|'app'|'openUrl', ...}]
 *     await t.fire('vdr-ops-hud-interactive', { interactive: false });  // waits for a listener
 *     await t.fire('vdr-ops-hud-user-action', { action: 'expand' }, 'vdr-ops-hud');  // sent by that window
 *     await t.page.clock.runFor(3500);  // t.page is the Playwright page
 *     t.outsideRequests                 // [{method, url}] of every non-local request
 *     t.console, t.errors               // console lines {type, text} and uncaught page errors
 *     await t.close();
 *   });
 *
 * More on `t`: invokes(cmd?) lists recorded invokes; waitFor(log => ...) polls the log;
 * answer(cmd, plan) changes a command's answer from now on; settle(cmd, plan) settles
 * the oldest held call (also 'app:getVersion', 'app:getName', 'openUrl'); secrets() the
 * protected storage as it stands; route(url,
 * reply) adds an outside reply. A route may also be a function (route, request) => ...
 * for full control (e.g. keep the route and fulfil it later).
 *
 * `clock` (true or {time}) installs Playwright's fake clock before the page loads and
 * pauses it once the page has loaded: from then on page time moves only by
 * t.page.clock.runFor(ms) / fastForward(ms). Pass {paused: false} to let it tick.
 * While it is paused, a page.evaluate that awaits a page timer never returns.
 *
 * Every `open` gets a fresh browser context, so local storage starts empty unless
 * `storage` seeds it; `t.reload()` keeps storage, like a restart of the program.
 * The pages come from $VDR_DIST_DIR, else <repo>/dist: build them first (npm run build).
 */
import { createReadStream, existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { dirname, extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const repoRoot = resolve(here, '../../..');
const requireFromWeb = createRequire(join(repoRoot, 'web/package.json'));
const { chromium } = requireFromWeb('playwright-core');
const recordingApiSource = readFileSync(join(here, 'recording-api.js'), 'utf8');

export const CHROMIUM_PATH = process.env.VDR_CHROMIUM || '/usr/bin/chromium';
const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];
const WAIT_MS = 5000;
const BLANK_PATH = '/__harness_blank__';

const CONTENT_TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.webp': 'image/webp',
};

export function distDir() {
  return resolve(process.env.VDR_DIST_DIR || join(repoRoot, 'dist'));
}

/** Answer plan: the call rejects with this text. */
export function reject(text) {
  return { $reject: text };
}

/** Answer plan: the call is held until the test settles it. */
export function pending() {
  return { $pending: true };
}

/** Answer plan chosen by one argument of the call: cases[value], else `otherwise`. */
export function byArg(name, cases, otherwise = null) {
  return { $by: name, cases, otherwise };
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

function routeReply(plan) {
  const headers = Object.assign({ 'access-control-allow-origin': '*' }, plan.headers || {});
  if (plan.json !== undefined) {
    return { status: plan.status ?? 200, headers, contentType: 'application/json', body: JSON.stringify(plan.json) };
  }
  return { status: plan.status ?? 200, headers, contentType: plan.contentType || 'text/plain', body: plan.body ?? '' };
}

async function until(check, what, timeoutMs = WAIT_MS) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 15));
  }
}

// Pauses the page clock a moment after its current time. The clock ticks naturally
// until then, so on a busy machine the chosen moment may already have passed: try again.
async function pauseNow(page) {
  for (let attempt = 0; ; attempt += 1) {
    const now = await page.evaluate(() => Date.now());
    try {
      await page.clock.pauseAt(now + 50);
      return;
    } catch (err) {
      if (attempt >= 20 || !String(err).includes('past')) throw err;
    }
  }
}

export async function startHarness() {
  const root = distDir();
  if (!existsSync(join(root, 'index.html'))) {
    throw new Error(`no built pages in ${root}: run "npm run build" in web/ first`);
  }
  const server = serveStatic(root);
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({ executablePath: CHROMIUM_PATH, headless: true, args: CHROMIUM_ARGS });
  const open = [];

  async function openPage(pageName, options = {}) {
    const context = await browser.newContext({
      userAgent: options.userAgent,
      viewport: options.viewport || { width: 460, height: 1020 },
      deviceScaleFactor: options.deviceScaleFactor,
    });
    const routes = new Map(Object.entries(options.routes || {}));
    const outsideRequests = [];
    await context.route('**/*', async (route, request) => {
      const url = request.url();
      if (url.startsWith(origin + '/')) return route.continue();
      outsideRequests.push({ method: request.method(), url });
      const plan = routes.get(url);
      if (!plan) return route.abort('failed');
      if (typeof plan === 'function') return plan(route, request);
      if (plan.hang) return undefined;
      return route.fulfill(routeReply(plan));
    });

    const page = await context.newPage();
    const consoleLines = [];
    const errors = [];
    page.on('console', (msg) => consoleLines.push({ type: msg.type(), text: msg.text() }));
    page.on('pageerror', (err) => errors.push(String(err && err.stack ? err.stack : err)));

    if (options.storage) {
      await page.goto(origin + BLANK_PATH);
      await page.evaluate((entries) => {
        for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
      }, options.storage);
    }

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
    };
    await page.addInitScript({
      content: `window.__vdrHarnessConfig = ${JSON.stringify(config)};\n${recordingApiSource}`,
    });
    if (options.initScript) {
      await page.addInitScript(
        typeof options.initScript === 'function' ? options.initScript : { content: options.initScript },
      );
    }
    const clock = options.clock === true ? {} : options.clock;
    if (clock) await page.clock.install(clock.time === undefined ? {} : { time: clock.time });
    await page.goto(`${origin}/${pageName}`);
    if (clock && clock.paused !== false) await pauseNow(page);

    const t = {
      page,
      context,
      origin,
      outsideRequests,
      console: consoleLines,
      errors,
      log: () => page.evaluate(() => window.__vdrHarness.log.slice()),
      async invokes(cmd) {
        const log = await t.log();
        return log.filter((e) => e.kind === 'invoke' && (cmd === undefined || e.cmd === cmd));
      },
      async waitForInvoke(cmd, count = 1) {
        return until(async () => {
          const calls = await t.invokes(cmd);
          return calls.length >= count ? calls : null;
        }, `${count} call(s) of ${cmd}`);
      },
      waitFor: (predicate, what = 'condition') =>
        until(async () => {
          const log = await t.log();
          return predicate(log) || null;
        }, what),
      answer: (cmd, plan) => page.evaluate(([c, s]) => window.__vdrHarness.answer(c, s), [cmd, plan]),
      // Settles the oldest held call of a command (or 'app:getVersion', 'openUrl').
      async settle(cmd, plan) {
        const key = cmd.includes(':') || cmd === 'openUrl' ? cmd : `invoke:${cmd}`;
        await until(() => page.evaluate((k) => window.__vdrHarness.heldCount(k) > 0, key), `a held ${cmd}`);
        return page.evaluate(([k, s]) => window.__vdrHarness.settle(k, s === undefined ? null : s), [key, plan]);
      },
      // The sender is the label of the window that emitted the event; none (null) for
      // the native side's own events.
      async fire(name, payload, sender = null) {
        await until(() => page.evaluate((n) => window.__vdrHarness.listenerCount(n) > 0, name), `a listener of ${name}`);
        return page.evaluate(([n, p, s]) => window.__vdrHarness.fire(n, p, s), [name, payload, sender]);
      },
      route(url, plan) {
        routes.set(url, plan);
      },
      secrets: () => page.evaluate(() => window.__vdrHarness.secrets()),
      reload: () => page.reload(),
      async close() {
        const i = open.indexOf(t);
        if (i >= 0) open.splice(i, 1);
        await context.close();
      },
    };
    open.push(t);
    return t;
  }

  return {
    origin,
    browser,
    open: openPage,
    async stop() {
      for (const t of [...open]) await t.close();
      await browser.close();
      await new Promise((r) => server.close(r));
    },
  };
}
