#!/usr/bin/env node
// Search Apply over the whole recipe catalogue in headless Chromium, beside a bare
// loop that lower-cases each name and looks for the query in it (the floor), sample
// by sample in turn so a load that comes and goes hits both alike:
//   apply   applyCraftFilters of web/assets/crafting/catalogSearch.js, as it is, on
//           web/crafting/recipes.json with the names lower-cased once as the recipe
//           window does when it loads the catalogue;
//   window  (with --window) the recipe window page of the built front end: the query
//           typed into its search field, then a click on its Apply button, which
//           filters, sorts and draws the first page of cards.
// The page is cross-origin isolated, so performance.now() counts in 5 us steps;
// each sample times a batch of calls and is divided by the batch.
//
// usage: search_apply.mjs [--samples 400] [--batch 10] [--window] [--json FILE]
//        (the window side reads the built pages from $VDR_DIST_DIR, else build/dist)
import { readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { cpus, loadavg } from 'node:os';
import { dirname, extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const webRoot = join(repoRoot, 'web');
const { chromium } = createRequire(join(webRoot, 'package.json'))('playwright-core');

// A whole name, a prefix, a word inside names, two words, and nothing that matches.
const QUERIES = ['Kajond Mikrak Mk III', 'Kaj', 'heavy', 'nenum prime', 'zzqx'];
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.json': 'application/json' };
const PAGE = '<!doctype html><title>search apply</title>';

const { values: args } = parseArgs({
  options: {
    samples: { type: 'string', default: '400' },
    batch: { type: 'string', default: '10' },
    window: { type: 'boolean', default: false },
    json: { type: 'string' },
  },
});
const SAMPLES = Number(args.samples);
const BATCH = Number(args.batch);

// Files of web/ only, with the headers that make the page cross-origin isolated.
function serveWeb() {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    const headers = { 'cross-origin-opener-policy': 'same-origin', 'cross-origin-embedder-policy': 'require-corp' };
    if (path === '/') {
      res.writeHead(200, { ...headers, 'content-type': 'text/html' });
      return res.end(PAGE);
    }
    const file = normalize(join(webRoot, path));
    const type = TYPES[extname(file)];
    if (!file.startsWith(webRoot + sep) || !type) {
      res.writeHead(404);
      return res.end();
    }
    try {
      const body = readFileSync(file);
      res.writeHead(200, { ...headers, 'content-type': type });
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

// In the page: loads the module and the catalogue and defines both sides of a sample.
async function preparePage({ batch }) {
  const search = await import('/assets/crafting/catalogSearch.js');
  const data = await (await fetch('/crafting/recipes.json')).json();
  const recipes = data.recipes.map((r) => (r.nameLower ? r : { ...r, nameLower: r.name.toLowerCase() }));
  let sink = 0;
  const time = (body) => {
    const start = performance.now();
    for (let i = 0; i < batch; i++) sink += body();
    return (performance.now() - start) / batch;
  };
  window.__sides = {
    apply: (query) => time(() => search.applyCraftFilters(recipes, { ...search.emptyFilterDraft(), search: query }).length),
    floor: (query) => {
      const q = query.trim().toLowerCase();
      return time(() => {
        const out = [];
        for (const r of recipes) if (r.name.toLowerCase().includes(q)) out.push(r);
        return out.length;
      });
    },
    matches: (query) => search.applyCraftFilters(recipes, { ...search.emptyFilterDraft(), search: query }).length,
  };
  window.__sink = () => sink;
  return { isolated: crossOriginIsolated, recipes: recipes.length };
}

// In the recipe window page: the query typed in, then Apply clicked; the click's
// handler runs within click(), the grid drawn before it returns.
function applyInWindow({ query, batch }) {
  const input = document.getElementById('searchInput');
  const apply = document.getElementById('btnApplyFilters');
  const start = performance.now();
  for (let i = 0; i < batch; i++) {
    input.value = query;
    apply.click();
  }
  return (performance.now() - start) / batch;
}

function spread(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
  return { median: at(0.5), p10: at(0.1), p90: at(0.9), min: sorted[0], max: sorted[sorted.length - 1] };
}

async function openWindowPage() {
  const { startHarness } = await import(join(repoRoot, 'tests/web/support/harness.mjs'));
  process.env.VDR_DIST_DIR ||= join(repoRoot, 'build/dist');
  const harness = await startHarness();
  const t = await harness.open('crafting.html', { viewport: { width: 1280, height: 900 }, label: 'vdr-ops-crafting' });
  await t.page.waitForFunction(() => document.getElementById('catalogMeta').textContent !== 'Loading catalog…');
  return { harness, page: t.page, meta: await t.page.textContent('#catalogMeta') };
}

async function main() {
  const loadBefore = loadavg();
  const server = await serveWeb();
  const browser = await chromium.launch({
    executablePath: process.env.VDR_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  const prepared = await page.evaluate(preparePage, { batch: BATCH });
  if (!prepared.isolated) throw new Error('the page is not cross-origin isolated: the timer would be coarse');
  const windowSide = args.window ? await openWindowPage() : null;

  const sides = ['apply', 'floor', ...(windowSide ? ['window'] : [])];
  const samples = Object.fromEntries(QUERIES.map((q) => [q, Object.fromEntries(sides.map((s) => [s, []]))]));
  const run = (side, query) =>
    side === 'window'
      ? windowSide.page.evaluate(applyInWindow, { query, batch: BATCH })
      : page.evaluate(([s, q]) => window.__sides[s](q), [side, query]);
  for (const query of QUERIES) for (const side of sides) await run(side, query); // warm-up
  for (let i = 0; i < SAMPLES; i++) {
    const order = i % 2 === 0 ? sides : [...sides].reverse();
    for (const query of QUERIES) for (const side of order) samples[query][side].push(await run(side, query));
  }
  const loadAfter = loadavg();

  console.log(`${browser.version()}, ${prepared.recipes} recipes, ${SAMPLES} samples of ${BATCH} calls per side and ` +
    `query${windowSide ? `; window: ${windowSide.meta}` : ''}`);
  console.log(`load average ${loadBefore[0].toFixed(1)} before, ${loadAfter[0].toFixed(1)} after (1 min), ${cpus().length} cores`);
  const summary = {};
  for (const query of QUERIES) {
    const matches = await page.evaluate((q) => window.__sides.matches(q), query);
    summary[query] = { matches };
    const line = [`${JSON.stringify(query).padEnd(24)} ${String(matches).padStart(4)} matches`];
    for (const side of sides) {
      const s = spread(samples[query][side]);
      summary[query][side] = s;
      line.push(`${side} ${(s.median * 1000).toFixed(0)} us (p10 ${(s.p10 * 1000).toFixed(0)}, p90 ${(s.p90 * 1000).toFixed(0)})`);
    }
    line.push(`ratio ${(summary[query].apply.median / summary[query].floor.median).toFixed(2)}`);
    console.log(line.join('   '));
  }
  if (args.json) writeFileSync(args.json, JSON.stringify({ load: [loadBefore, loadAfter], summary }, null, 1) + '\n');
  if (windowSide) await windowSide.harness.stop();
  await browser.close();
  server.close();
}

await main();
