// The command names the pages use against the names the native side allows: the
// permission grant's allow list, which lists every command of the native table.
import { readFileSync, readdirSync } from 'node:fs';
import { describe, expect, test } from 'vitest';
import * as commands from '../../../web/assets/api/commands.js';

const web = new URL('../../../web/', import.meta.url);
const grant = JSON.parse(readFileSync(new URL('../../../config/permissions/vdr.json', import.meta.url), 'utf8'));
const allowed = grant.commands.allow;

describe('command names', () => {
  test('are exactly the commands the native side allows, each once', () => {
    const names = Object.values(commands);
    expect(new Set(names).size).toBe(names.length);
    expect([...names].sort()).toEqual([...allowed].sort());
    expect(names).toHaveLength(28);
  });

  test('each constant is its command name without the prefix, in capitals', () => {
    for (const [constant, name] of Object.entries(commands)) expect(`vdr_${constant.toLowerCase()}`).toBe(name);
  });
});

test('no page or page module spells a command name itself', () => {
  const sources = [
    ...readdirSync(web).filter((name) => name.endsWith('.html')),
    ...readdirSync(new URL('assets/', web), { recursive: true })
      .map((name) => `assets/${name}`)
      .filter((path) => path.endsWith('.js') && path !== 'assets/api/commands.js'),
  ];
  expect(sources).toContain('assets/hud/main.js');
  const spelled = sources.flatMap((path) =>
    [...readFileSync(new URL(path, web), 'utf8').matchAll(/['"`]vdr_[a-z_]+['"`]/g)].map((m) => `${path}: ${m[0]}`),
  );
  expect(spelled).toEqual([]);
});
