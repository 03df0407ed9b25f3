// The command names the pages use against the names the native side allows: the
// permission grant's allow list, which lists every command of the native table.
import { readFileSync } from 'node:fs';
import { describe, expect, test } from 'vitest';
import * as commands from '../../../web/assets/api/commands.js';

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
