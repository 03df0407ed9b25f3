// The modules a page loads, read from the sources: the page's own scripts and every
// module they import, statically or dynamically, followed through relative specifiers.
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const webDir = fileURLToPath(new URL('../../../web/', import.meta.url));

// The page's scripts: [file, source] for each, an inline one under the page's name.
export function pageScripts(page) {
  const html = readFileSync(join(webDir, page), 'utf8');
  return [...html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/g)].map(([, attributes, inline]) => {
    const src = /\bsrc\s*=\s*["']([^"']+)["']/.exec(attributes);
    if (!src) return [join(webDir, page), inline];
    const file = join(webDir, src[1]);
    return [file, readFileSync(file, 'utf8')];
  });
}

// What one module imports: [specifier, the names it binds or null] a statement.
export function importsOf(source) {
  const found = [];
  const statement = /\b(?:import|export)\s*(?:([\w\s{},*$]*?)\s*from\s*)?["']([^"']+)["']/g;
  for (const [, bindings, specifier] of source.matchAll(statement)) found.push([specifier, bindings ?? null]);
  for (const [, specifier] of source.matchAll(/\bimport\s*\(\s*["']([^"']+)["']\s*\)/g)) found.push([specifier, null]);
  return found;
}

// Every module the page reaches, each once: file -> {source, imports}, an import being
// {specifier, bindings, target}, where target is the file a relative specifier names
// (null for any other). A target is read in turn when it is a .js file that exists.
export function pageModules(page) {
  const modules = new Map();
  const visit = (file, source) => {
    if (modules.has(file)) return;
    const imports = importsOf(source).map(([specifier, bindings]) => ({
      specifier,
      bindings,
      target: specifier.startsWith('.') ? join(dirname(file), specifier) : null,
    }));
    modules.set(file, { source, imports });
    for (const { target } of imports) {
      if (target && target.endsWith('.js') && existsSync(target)) visit(target, readFileSync(target, 'utf8'));
    }
  };
  for (const [file, source] of pageScripts(page)) visit(file, source);
  return modules;
}
