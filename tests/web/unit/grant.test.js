// Each window's grant against what its page calls: the commands are gathered from
// the page's own scripts and every module they import, statically or dynamically,
// and must be exactly the commands the capability grants that window.
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, test } from 'vitest';
import * as commands from '../../../web/assets/api/commands.js';

const web = fileURLToPath(new URL('../../../web/', import.meta.url));
const commandsFile = join(web, 'assets/api/commands.js');
const capability = JSON.parse(readFileSync(new URL('../../../config/capabilities/default.json', import.meta.url), 'utf8'));

// The page's scripts: [file, source] for each, an inline one under the page's name.
function pageScripts(page) {
  const html = readFileSync(join(web, page), 'utf8');
  return [...html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/g)].map(([, attributes, inline]) => {
    const src = /\bsrc\s*=\s*["']([^"']+)["']/.exec(attributes);
    if (!src) return [join(web, page), inline];
    const file = join(web, src[1]);
    return [file, readFileSync(file, 'utf8')];
  });
}

// What one module imports: [specifier, the names it binds or null] a statement.
function importsOf(source) {
  const found = [];
  const statement = /\b(?:import|export)\s*(?:([\w\s{},*$]*?)\s*from\s*)?["']([^"']+)["']/g;
  for (const [, bindings, specifier] of source.matchAll(statement)) found.push([specifier, bindings ?? null]);
  for (const [, specifier] of source.matchAll(/\bimport\s*\(\s*["']([^"']+)["']\s*\)/g)) found.push([specifier, null]);
  return found;
}

// The names a statement imports by name, as exported ("A as B" imports A).
function importedNames(bindings) {
  const list = /^\{([^}]*)\}$/.exec((bindings ?? '').trim());
  if (!list) return null;
  return list[1].split(',').map((b) => b.trim().split(/\s+as\s+/)[0]).filter(Boolean);
}

// The commands a page calls, and the files it was read from.
function commandsOfPage(page) {
  const called = new Set();
  const visited = new Set();
  const problems = [];
  const visit = (file, source) => {
    if (visited.has(file)) return;
    visited.add(file);
    const where = relative(web, file);
    for (const [, name] of source.matchAll(/["'`](vdr_[a-z_]+)["'`]/g)) called.add(name);
    for (const [specifier, bindings] of importsOf(source)) {
      if (!specifier.startsWith('.')) {
        problems.push(`${where}: import of ${specifier}, which is not followed`);
        continue;
      }
      const target = join(dirname(file), specifier);
      if (target === commandsFile) {
        const names = importedNames(bindings);
        if (!names) problems.push(`${where}: commands imported otherwise than by name`);
        for (const name of names ?? []) {
          if (commands[name] === undefined) problems.push(`${where}: ${name} is not a command`);
          else called.add(commands[name]);
        }
      } else if (target.endsWith('.js')) {
        if (!existsSync(target)) problems.push(`${where}: ${specifier} does not exist`);
        else visit(target, readFileSync(target, 'utf8'));
      }
    }
  };
  for (const [file, source] of pageScripts(page)) visit(file, source);
  return { called: [...called].sort(), visited: [...visited].map((f) => relative(web, f)), problems };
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
