// Each window's grant against what its page calls: the commands are gathered from
// the page's own scripts and every module they import, statically or dynamically,
// and must be exactly the commands the capability grants that window.
import { existsSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, test } from 'vitest';
import * as commands from '../../../web/assets/api/commands.js';
import { pageModules, webDir as web } from '../support/pageModules.js';

const commandsFile = join(web, 'assets/api/commands.js');
const capability = JSON.parse(readFileSync(new URL('../../../config/capabilities/default.json', import.meta.url), 'utf8'));

// The names a statement imports by name, as exported ("A as B" imports A).
function importedNames(bindings) {
  const list = /^\{([^}]*)\}$/.exec((bindings ?? '').trim());
  if (!list) return null;
  return list[1].split(',').map((b) => b.trim().split(/\s+as\s+/)[0]).filter(Boolean);
}

// The commands a page calls, and the files it was read from. The command list itself
// names every command: only the names imported from it count.
function commandsOfPage(page) {
  const called = new Set();
  const visited = [];
  const problems = [];
  for (const [file, { source, imports }] of pageModules(page)) {
    if (file === commandsFile) continue;
    const where = relative(web, file);
    visited.push(where);
    for (const [, name] of source.matchAll(/["'`](vdr_[a-z_]+)["'`]/g)) called.add(name);
    for (const { specifier, bindings, target } of imports) {
      if (!target) {
        problems.push(`${where}: import of ${specifier}, which is not followed`);
      } else if (target === commandsFile) {
        const names = importedNames(bindings);
        if (!names) problems.push(`${where}: commands imported otherwise than by name`);
        for (const name of names ?? []) {
          if (commands[name] === undefined) problems.push(`${where}: ${name} is not a command`);
          else called.add(commands[name]);
        }
      } else if (target.endsWith('.js') && !existsSync(target)) {
        problems.push(`${where}: ${specifier} does not exist`);
      }
    }
  }
  return { called: [...called].sort(), visited, problems };
}

describe("each window's commands are the ones its page calls", () => {
  test('every window of the grant is listed once, with a page', () => {
    const labels = capability.windows.map((w) => w.label);
    expect(new Set(labels).size).toBe(labels.length);
    expect(labels).toHaveLength(8);
    for (const w of capability.windows) expect(existsSync(join(web, w.page)), w.page).toBe(true);
  });

  for (const window of capability.windows) {
    test(`${window.label} (${window.page})`, () => {
      const { called, visited, problems } = commandsOfPage(window.page);
      expect(problems).toEqual([]);
      expect(visited.length).toBeGreaterThan(0);
      expect([...window.commands].sort()).toEqual(called);
    });
  }

  test('the update installer and the trading commands are the control panel window\'s alone', () => {
    const holders = (command) => capability.windows.filter((w) => w.commands.includes(command)).map((w) => w.label);
    for (const command of [commands.UPDATE_INSTALL, commands.MOX_GET, commands.MOX_POST, commands.MOX_DEV_ENV_KEYS, commands.MOX_TOAST_PUBLISH]) {
      expect(holders(command), command).toEqual(['main']);
    }
  });
});
