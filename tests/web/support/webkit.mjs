// The WebKitGTK tier of the page-test harness: each harness starts its own private
// desktop with WebKitGTK views (webkit_host.py) and drives them with a user's pointer
// and keys through the X server. `t.page` offers the part of Playwright's page that
// the engine-dependent tests use, with the same meaning.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { BLANK_PATH, engineEnv, initScriptSource, pageHandle, recordingScript, servePages, until } from './pages.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const PYTHON = process.env.VDR_SYSTEM_PYTHON || '/usr/bin/python3';
// Pages in WebKitGTK on a desktop shared with other suites take longer than headless ones.
const WAIT_MS = 15000;
// The options that only the Chromium tier has: a test that needs one runs there.
const CHROMIUM_ONLY = ['clock', 'routes', 'userAgent', 'deviceScaleFactor'];

// Playwright's key names as the X server's key symbols.
const KEYS = {
  Enter: 'Return',
  Backspace: 'BackSpace',
  ArrowLeft: 'Left',
  ArrowRight: 'Right',
  ArrowUp: 'Up',
  ArrowDown: 'Down',
  Control: 'ctrl',
  Shift: 'shift',
  Alt: 'alt',
  ' ': 'space',
};
const keysym = (combo) => combo.split('+').map((k) => KEYS[k] || k).join('+');

function startHost(screen) {
  const child = spawn(PYTHON, [join(here, 'webkit_host.py'), JSON.stringify(screen)], {
    stdio: ['pipe', 'pipe', 'inherit'],
    env: engineEnv(screen),
  });
  const waiting = new Map();
  const reports = new Map();
  let nextId = 1;
  let ready;
  const started = new Promise((resolve, reject) => {
    ready = resolve;
    child.once('exit', (code) => reject(new Error(`the WebKitGTK host ended (${code}) before it was ready`)));
  });
  child.on('exit', (code) => {
    for (const { reject } of waiting.values()) reject(new Error(`the WebKitGTK host ended (${code})`));
    waiting.clear();
  });
  createInterface({ input: child.stdout }).on('line', (line) => {
    const message = JSON.parse(line);
    if (message.event === 'ready') ready();
    else if (message.event === 'report') reports.get(message.view)?.(message);
    else {
      const call = waiting.get(message.id);
      waiting.delete(message.id);
      if (message.ok) call.resolve(message.value);
      else call.reject(new Error(message.error));
    }
  });
  return {
    started,
    reports,
    call(op, args = {}) {
      const id = nextId++;
      return new Promise((resolve, reject) => {
        waiting.set(id, { resolve, reject });
        child.stdin.write(JSON.stringify({ id, op, ...args }) + '\n');
      });
    },
    stop() {
      if (child.exitCode !== null) return Promise.resolve();
      const ended = new Promise((r) => child.once('exit', r));
      child.stdin.end();
      return ended;
    },
  };
}

function webkitPage(host, view) {
  let pointer = { x: 0, y: 0 };
  const evaluate = (fn, ...arg) =>
    host.call('eval', { view, fn: typeof fn === 'function' ? String(fn) : `() => (${fn})`, ...(arg.length ? { arg: arg[0] } : {}) });
  const waitForFunction = (fn, arg, options = {}) =>
    until(() => evaluate(fn, arg), `the page function ${String(fn).slice(0, 80)}`, options.timeout ?? WAIT_MS);
  const on = (selector, fn) => evaluate(fn, selector);
  // The element's middle in the view, once it is there and drawn; scrolled into view.
  const middleOf = (selector) =>
    until(
      () =>
        evaluate((sel) => {
          const el = document.querySelector(sel);
          if (!el) return null;
          let r = el.getBoundingClientRect();
          if (r.width === 0 || r.height === 0) return null;
          if (r.top < 0 || r.left < 0 || r.bottom > innerHeight || r.right > innerWidth) {
            el.scrollIntoView({ block: 'center', inline: 'center' });
            r = el.getBoundingClientRect();
          }
          return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
        }, selector),
      `a drawn ${selector}`,
      WAIT_MS,
    );
  // The X server hands input on at once, the engine takes it in later: each action
  // waits until the page has had the events it sends.
  const inputCount = () => evaluate(() => ({ ...window.__vdrHarnessInput }));
  async function sendInput(op, args, expected) {
    const before = await inputCount();
    await host.call(op, args);
    await until(async () => {
      const now = await inputCount();
      return Object.entries(expected).every(([kind, n]) => now[kind] >= before[kind] + n);
    }, `the page to take in ${op} ${JSON.stringify(args)}`, WAIT_MS);
  }
  const POINTER_EVENTS = { click: ['mousedown', 'mouseup'], down: ['mousedown'], up: ['mouseup'], wheelUp: ['wheel'], wheelDown: ['wheel'] };
  const pointerAt = (x, y, actions = []) => {
    pointer = { x, y };
    const expected = {};
    for (const kind of actions.flatMap((a) => POINTER_EVENTS[a])) expected[kind] = (expected[kind] || 0) + 1;
    return sendInput('pointer', { view, x, y, actions }, expected);
  };
  const isModifier = (k) => ['Control', 'Shift', 'Alt', 'Meta'].includes(k);
  const keyboard = {
    press: (key) => sendInput('keys', { keys: [keysym(key)] }, { key: key.split('+').filter((k) => !isModifier(k)).length }),
    type: (text) => sendInput('type', { text }, { key: [...text].length }),
  };
  const page = {
    evaluate,
    waitForFunction,
    async click(selector) {
      const { x, y } = await middleOf(selector);
      await pointerAt(x, y, ['click']);
    },
    // As in Playwright: the field's text becomes the value; the field keeps the focus.
    async fill(selector, value) {
      await page.click(selector);
      await keyboard.press('Control+a');
      await (value === '' ? keyboard.press('Backspace') : keyboard.type(String(value)));
    },
    async press(selector, key) {
      await on(selector, (sel) => document.querySelector(sel).focus());
      await keyboard.press(key);
    },
    inputValue: (selector) => on(selector, (sel) => document.querySelector(sel).value),
    textContent: (selector) => on(selector, (sel) => document.querySelector(sel)?.textContent ?? null),
    waitForSelector: (selector, options = {}) =>
      waitForFunction(
        ([sel, state]) => {
          const el = document.querySelector(sel);
          const shown = !!el && el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
          return { attached: !!el, detached: !el, hidden: !shown, visible: shown }[state];
        },
        [selector, options.state || 'visible'],
        options,
      ),
    mouse: {
      move: (x, y) => pointerAt(x, y),
      click: (x, y) => pointerAt(x, y, ['click']),
      down: () => pointerAt(pointer.x, pointer.y, ['down']),
      up: () => pointerAt(pointer.x, pointer.y, ['up']),
      // One notch of the wheel a call, in the direction of deltaY.
      wheel: (_dx, dy) => pointerAt(pointer.x, pointer.y, [dy < 0 ? 'wheelUp' : 'wheelDown']),
    },
    keyboard,
  };
  return page;
}

export async function startWebKitHarness(screen = {}) {
  const pages = await servePages();
  const { origin } = pages;
  const host = startHost(screen);
  await host.started;
  const open = [];
  let nextView = 1;

  async function openPage(pageName, options = {}) {
    const unsupported = CHROMIUM_ONLY.filter((key) => options[key] !== undefined);
    if (unsupported.length) throw new Error(`${unsupported.join(', ')}: only in the Chromium tier of the page tests`);
    const view = `v${nextView++}`;
    const consoleLines = [];
    const errors = [];
    const outsideRequests = [];
    host.reports.set(view, (m) => {
      if (m.kind === 'console') consoleLines.push({ type: m.type, text: m.text });
      else if (m.kind === 'pageerror') errors.push(m.text);
      else if (/^(https?|wss?):/.test(m.url) && !m.url.startsWith(origin + '/')) outsideRequests.push({ method: m.method, url: m.url });
    });
    const { width, height } = options.viewport || { width: 460, height: 1020 };
    const screenPixelRatio = await host.call('open', { view, width, height });
    const page = webkitPage(host, view);
    if (options.storage) {
      await host.call('load', { view, url: origin + BLANK_PATH });
      await page.evaluate((entries) => {
        for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
      }, options.storage);
    }
    // The layer tells the page its screen pixels per CSS pixel, as the view has them.
    const scripts = [recordingScript(options, screenPixelRatio)];
    if (options.initScript) scripts.push(initScriptSource(options.initScript));
    await host.call('scripts', { view, scripts });
    await host.call('load', { view, url: `${origin}/${pageName}` });
    await host.call('activate', { view });

    const t = pageHandle(page, {
      origin,
      outsideRequests,
      console: consoleLines,
      errors,
      screenPixelRatio,
      async pixels(rect) {
        await t.settleFrames();
        const shot = await host.call('capture', { view, ...(rect ? { rect } : {}) });
        return { width: shot.width, height: shot.height, data: Buffer.from(shot.data, 'base64') };
      },
      async resize(width, height) {
        await host.call('resize', { view, width, height });
        await page.waitForFunction(([w, h]) => innerWidth === w && innerHeight === h, [width, height]);
      },
      leaveWindow: () => host.call('activate', {}),
      enterWindow: () => host.call('activate', { view }),
      reload: () => host.call('load', { view }),
      async close() {
        const i = open.indexOf(t);
        if (i >= 0) open.splice(i, 1);
        host.reports.delete(view);
        await host.call('close', { view });
      },
    }, WAIT_MS);
    open.push(t);
    return t;
  }

  return {
    origin,
    open: openPage,
    async stop() {
      for (const t of [...open]) await t.close();
      await host.stop();
      await pages.close();
    },
  };
}
