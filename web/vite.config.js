// Front-end build: every page at the top of web/ is an entry, scripts and styles get
// content-tagged names under assets/, and the data folders are copied unchanged so the
// pages can fetch them by their plain relative paths.
import { cpSync, existsSync, readdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import hangarHost from './vite/hangarHost.js';
import inlinePage from './vite/inlinePage.js';
import prefSliders from './vite/prefSliders.js';

const webDir = dirname(fileURLToPath(import.meta.url));
const outDir = resolve(webDir, process.env.VDR_DIST_DIR || '../dist');
const copiedFolders = ['maps', 'crafting', 'branding'];

const pages = Object.fromEntries(
  readdirSync(webDir)
    .filter((name) => name.endsWith('.html'))
    .sort()
    .map((name) => [name.slice(0, -'.html'.length), join(webDir, name)]),
);

function copyDataFolders() {
  return {
    name: 'vdr-copy-data-folders',
    apply: 'build',
    writeBundle() {
      for (const folder of copiedFolders) {
        const from = join(webDir, folder);
        if (existsSync(from)) cpSync(from, join(outDir, folder), { recursive: true });
      }
    },
  };
}

export default defineConfig({
  root: webDir,
  base: './',
  publicDir: false,
  plugins: [
    copyDataFolders(),
    hangarHost(resolve(webDir, '../config/hosts.json')),
    prefSliders(),
    // The two pages that stay one file each (vite/inlinePage.js says why).
    inlinePage({ page: 'ops-hud.html', script: './assets/hud/main.js', sheet: './assets/hud/main.css', root: webDir }),
    inlinePage({ page: 'afk-banner.html', script: './assets/afk/banner.js', sheet: './assets/afk/banner.css', root: webDir }),
  ],
  build: {
    outDir,
    emptyOutDir: true,
    assetsDir: 'assets',
    modulePreload: { polyfill: false },
    rollupOptions: { input: pages },
  },
  test: {
    dir: resolve(webDir, '../tests/web/unit'),
    include: ['**/*.test.js'],
    environment: 'node',
  },
});
