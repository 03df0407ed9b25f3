// The built HUD page stays one self-contained file (web/vite/inlinePage.js says why).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { distDir } from '../support/harness.mjs';

test('the built HUD page holds one inline script and one inline style and loads nothing else', () => {
  const page = readFileSync(join(distDir(), 'ops-hud.html'), 'utf8');
  const scripts = [...page.matchAll(/<script\b([^>]*)>/gi)].map((m) => m[1].trim());
  assert.deepEqual(scripts, ['']);
  assert.equal([...page.matchAll(/<style\b[^>]*>/gi)].length, 1);
  assert.doesNotMatch(page, /<link\b/i);
  assert.doesNotMatch(page, /\bimport\s*\(|\bimport\s*[{*"']/);
  assert.doesNotMatch(page, /%VDR_[A-Z_]+%/);
});
