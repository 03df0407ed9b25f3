// The window labels and event names of the pages against the native side's: each
// overlay's descriptor (its label and the event its status travels by), the control
// panel's window of the application's configuration, the grant's windows, and the
// events the native code and the layer emit by name.
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { describe, expect, test } from 'vitest';
import * as events from '../../../web/assets/api/events.js';
import * as windows from '../../../web/assets/api/windows.js';

const repo = new URL('../../../', import.meta.url);
const read = (path) => readFileSync(new URL(path, repo), 'utf8');
const config = JSON.parse(read('config/app.json'));
const capability = JSON.parse(read('config/capabilities/default.json'));

// {label, event} of each src/lib/overlay/<window>/window.hpp.
function descriptors() {
  const folders = readdirSync(new URL('src/lib/overlay/', repo), { withFileTypes: true }).filter((d) => d.isDirectory());
  return folders
    .map((d) => `src/lib/overlay/${d.name}/window.hpp`)
    .filter((path) => existsSync(new URL(path, repo)))
    .map((path) => {
      const source = read(path);
      return { path, label: /\.label\s*=\s*"([^"]+)"/.exec(source)?.[1], event: /\.event\s*=\s*"([^"]+)"/.exec(source)?.[1] };
    });
}

// The names the native code hands to the layer's emit calls as literals.
function emittedByName() {
  const names = new Set();
  for (const path of readdirSync(new URL('src/lib/', repo), { recursive: true })) {
    if (!/\.(cpp|hpp)$/.test(path)) continue;
    for (const [call] of read(`src/lib/${path}`).matchAll(/\bemit_to_(?:all|window)\s*\([^;]*;/g)) {
      for (const [, name] of call.matchAll(/"(vdr-[a-z-]+)"/g)) names.add(name);
    }
  }
  return names;
}

// The layer's own events, which its interface names.
function layerEvents() {
  return [...read('src/platform/app.hpp').matchAll(/constexpr std::string_view k\w+Event = "(vdr-[a-z-]+)"/g)].map(
    ([, name]) => name,
  );
}

const labels = Object.values(windows).filter((v) => v !== windows.NATIVE_SIDE);
const eventNames = Object.values(events).filter((v) => typeof v === 'string');
const sorted = (list) => [...new Set(list)].sort();

describe('window labels', () => {
  test("are the control panel's window and the overlays' descriptors, each once", () => {
    const found = descriptors();
    expect(found.length).toBeGreaterThan(0);
    for (const d of found) expect(d.label, d.path).toMatch(/^vdr-/);
    const native = [...config.windows.map((w) => w.label), ...found.map((d) => d.label)];
    expect(new Set(labels).size).toBe(labels.length);
    expect(sorted(labels)).toEqual(sorted(native));
    expect(sorted(labels)).toEqual(sorted(capability.windows.map((w) => w.label)));
  });

  test('each constant is its label without the prefix, in capitals, as a window', () => {
    for (const [constant, label] of Object.entries(windows)) {
      if (label === windows.NATIVE_SIDE) continue;
      expect(`${label.replace(/^vdr-/, '').replaceAll('-', '_').toUpperCase()}_WINDOW`).toBe(constant);
    }
  });
});

describe('event names', () => {
  test('each constant is its name without the prefix, in capitals, and has senders', () => {
    for (const [constant, name] of Object.entries(events)) {
      if (typeof name !== 'string') continue;
      expect(`vdr-${constant.toLowerCase().replaceAll('_', '-')}`).toBe(name);
      const senders = events.sendersOf(name);
      expect(senders.length, name).toBeGreaterThan(0);
      for (const s of senders) expect([windows.NATIVE_SIDE, ...labels], name).toContain(s);
    }
    expect(() => events.sendersOf('vdr-made-up')).toThrow();
  });

  test("the events taken from the native side are exactly the ones it emits", () => {
    expect(layerEvents()).toEqual(['vdr-compositor']);
    const native = [...descriptors().map((d) => d.event), ...emittedByName(), ...layerEvents()];
    const fromNative = eventNames.filter((name) => events.sendersOf(name).includes(windows.NATIVE_SIDE));
    expect(sorted(fromNative)).toEqual(sorted(native));
  });
});

// Comments may name an event in quotes; code takes the names from the two lists.
const code = (source) => source.replace(/(^|\s)\/\/.*$/gm, '$1');

test('no page or page module spells an event name or a window label itself', () => {
  const web = new URL('web/', repo);
  const lists = ['assets/api/events.js', 'assets/api/windows.js'];
  const sources = [
    ...readdirSync(web).filter((name) => name.endsWith('.html')),
    ...readdirSync(new URL('assets/', web), { recursive: true })
      .map((name) => `assets/${name}`)
      .filter((path) => path.endsWith('.js') && !lists.includes(path)),
  ];
  expect(sources).toContain('assets/panel/mox.js');
  const names = new Set([...labels, ...eventNames]);
  const spelled = sources.flatMap((path) =>
    [...code(readFileSync(new URL(path, web), 'utf8')).matchAll(/['"`]([\w-]+)['"`]/g)]
      .filter(([, text]) => names.has(text))
      .map((m) => `${path}: ${m[0]}`),
  );
  expect(spelled).toEqual([]);
});
