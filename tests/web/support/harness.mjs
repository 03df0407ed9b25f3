/*
 * Page-test harness: the built pages in a real engine, with a recording page API in
 * place of the native layer. The engine is headless Chromium, or WebKitGTK on a
 * private desktop when VDR_PAGE_ENGINE=webkit (support/webkit.mjs): the same test
 * file runs in both, and a test that needs what one engine's tier has not says so
 * with `{ skip: ... }` on ENGINE.
 *
 *   import { test, before, after } from 'node:test';
 *   import assert from 'node:assert/strict';
 *   import { startHarness, reject, pending, byArg } from '../support/harness.mjs';
 *
 *   let h;
 *   before(async () => { h = await startHarness(); });   // server over dist + the engine
 *   // startHarness({ xftDpi: 192 }) or ({ gdkScale: 2 }): a screen scaled so (Chromium
 *   // stands in with a device scale factor; WebKitGTK gets the desktop so scaled)
 *   // startHarness({ fontconfig: file }): the engine's fonts as that fontconfig file
 *   // gives them (support/fonts.mjs)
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
 * In both engines `t.page` has evaluate, waitForFunction, click, fill, press,
 * inputValue, textContent, waitForSelector, mouse (move, click, down, up, wheel) and
 * keyboard (press, type); in WebKitGTK they are a user's pointer and keys through the
 * X server. `await t.pixels([x, y, w, h])` is what the screen shows there (CSS pixels
 * of the page; {width, height, data} in RGBA screen pixels); `t.settleFrames()` waits
 * until a change is drawn; `t.resize(w, h)` gives the window a new size in CSS pixels.
 * In both, outside addresses fail and are listed in `t.outsideRequests`.
 * WebKitGTK only: `t.leaveWindow()` activates another application's window,
 * `t.enterWindow()` the page's again; `t.screenPixelRatio` is what the fake native
 * side tells the page, measured on the view as the layer does. Chromium only: the
 * clock, routes, a user agent, a device scale factor of its own, `t.context`.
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
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { BLANK_PATH, engineEnv, initScriptSource, pageHandle, recordingScript, repoRoot, servePages } from './pages.mjs';
import { decodePng } from './png.mjs';
import { startWebKitHarness } from './webkit.mjs';

export { distDir } from './pages.mjs';

const requireFromWeb = createRequire(join(repoRoot, 'web/package.json'));
const { chromium } = requireFromWeb('playwright-core');

/** The engine the pages run in: 'chromium' or 'webkit'. */
export const ENGINE = process.env.VDR_PAGE_ENGINE === 'webkit' ? 'webkit' : 'chromium';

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

function routeReply(plan) {
  const headers = Object.assign({ 'access-control-allow-origin': '*' }, plan.headers || {});
  if (plan.json !== undefined) {
    return { status: plan.status ?? 200, headers, contentType: 'application/json', body: JSON.stringify(plan.json) };
  }
  return { status: plan.status ?? 200, headers, contentType: plan.contentType || 'text/plain', body: plan.body ?? '' };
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

export async function startHarness(screen = {}) {
  if (ENGINE === 'webkit') return startWebKitHarness(screen);
  const pages = await servePages();
  const { origin } = pages;
  const browser = await chromium.launch({ executablePath: CHROMIUM_PATH, headless: true, args: CHROMIUM_ARGS, env: engineEnv(screen) });
  const screenScale = screen.gdkScale || (screen.xftDpi ? screen.xftDpi / 96 : undefined);
  const open = [];

  async function openPage(pageName, options = {}) {
    const context = await browser.newContext({
      userAgent: options.userAgent,
      viewport: options.viewport || { width: 460, height: 1020 },
      deviceScaleFactor: options.deviceScaleFactor ?? screenScale,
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

    // Chromium's devicePixelRatio is its screen's scale: the page needs no other figure.
    await page.addInitScript({ content: recordingScript(options, undefined) });
    if (options.initScript) await page.addInitScript({ content: initScriptSource(options.initScript) });
    const clock = options.clock === true ? {} : options.clock;
    if (clock) await page.clock.install(clock.time === undefined ? {} : { time: clock.time });
    await page.goto(`${origin}/${pageName}`);
    if (clock && clock.paused !== false) await pauseNow(page);

    const t = pageHandle(page, {
      context,
      origin,
      outsideRequests,
      console: consoleLines,
      errors,
      async pixels(rect) {
        const clip = rect && { x: rect[0], y: rect[1], width: rect[2], height: rect[3] };
        return decodePng(await page.screenshot({ type: 'png', ...(clip ? { clip } : {}) }));
      },
      resize: (width, height) => page.setViewportSize({ width, height }),
      route(url, plan) {
        routes.set(url, plan);
      },
      reload: () => page.reload(),
      async close() {
        const i = open.indexOf(t);
        if (i >= 0) open.splice(i, 1);
        await context.close();
      },
    });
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
      await pages.close();
    },
  };
}
