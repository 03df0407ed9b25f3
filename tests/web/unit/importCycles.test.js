// No page's modules import one another in a circle: a module in a circle can run
// before the ones it takes names from have defined them, and none of them can be
// understood or tested without all the others.
import { readdirSync } from 'node:fs';
import { join, relative } from 'node:path';
import { expect, test } from 'vitest';
import { pageModules, webDir } from '../support/pageModules.js';

const pages = readdirSync(webDir).filter((name) => name.endsWith('.html'));

// Every circle a depth-first walk finds, each as the files around it, the first
// repeated at the end.
function circles(modules) {
  const done = new Set();
  const path = [];
  const found = [];
  const walk = (file) => {
    const at = path.indexOf(file);
    if (at >= 0) {
      found.push([...path.slice(at), file].map((f) => relative(webDir, f)).join(' -> '));
      return;
    }
    if (done.has(file)) return;
    path.push(file);
    for (const { target } of modules.get(file).imports) if (modules.has(target)) walk(target);
    path.pop();
    done.add(file);
  };
  for (const file of modules.keys()) walk(file);
  return found;
}

test('the walk follows the imports, and a circle is found wherever it closes', () => {
  for (const page of ['index.html', 'ops-hud.html']) expect(pageModules(page).size, page).toBeGreaterThan(10);
  const file = (name) => join(webDir, name);
  const linked = (edges) => new Map(Object.entries(edges).map(([from, to]) => [file(from), { imports: to.map((t) => ({ target: file(t) })) }]));
  expect(circles(linked({ 'a.js': ['b.js'], 'b.js': ['c.js'], 'c.js': [] }))).toEqual([]);
  expect(circles(linked({ 'a.js': ['b.js'], 'b.js': ['c.js'], 'c.js': ['b.js'] }))).toEqual(['b.js -> c.js -> b.js']);
});

test.each(pages)('%s imports no module that leads back to itself', (page) => {
  expect(circles(pageModules(page))).toEqual([]);
});
