// The zone-map data shipped under web/maps: the manifest's six entries and the
// pictures they name, at the sizes the maps tab and the mini map expect.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

const maps = new URL('../../../web/maps/', import.meta.url);
const read = (name) => readFileSync(new URL(name, maps));

// Width and height of a WebP file, from its VP8, VP8L or VP8X header.
function webpSize(buf) {
  assert.equal(buf.toString('ascii', 0, 4), 'RIFF');
  assert.equal(buf.toString('ascii', 8, 12), 'WEBP');
  const kind = buf.toString('ascii', 12, 16);
  if (kind === 'VP8 ') return [buf.readUInt16LE(26) & 0x3fff, buf.readUInt16LE(28) & 0x3fff];
  if (kind === 'VP8L') {
    const bits = buf.readUInt32LE(21);
    return [(bits & 0x3fff) + 1, ((bits >> 14) & 0x3fff) + 1];
  }
  if (kind === 'VP8X') return [buf.readUIntLE(24, 3) + 1, buf.readUIntLE(27, 3) + 1];
  throw new Error(`unknown WebP chunk ${kind}`);
}

const svgSize = (text) => [Number(/width="(\d+)"/.exec(text)[1]), Number(/height="(\d+)"/.exec(text)[1])];

test('the manifest lists the six maps in order, each with a picture of the expected size', () => {
  const manifest = JSON.parse(read('manifest.json'));
  const expected = [
    ['checkmate', 'Checkmate (Teskel)', './maps/checkmate.webp', [4096, 2859]],
    ['orbituary', 'Orbituary (Aubrel)', './maps/orb.webp', [4096, 2859]],
    ['ruin', 'Ruin Station (Halvern)', './maps/ruin.webp', [4096, 2859]],
    ['supervisor', 'Supervisor Outposts (TOLV-WARDNEX)', './maps/superv.webp', [1080, 1033]],
    ['exec-hangar', 'Executive Hangar (TOLV-LOFTBAY)', './maps/exec.webp', [1080, 1033]],
    ['tolv-overview', 'Varga Contested Zone — Overview', './maps/placeholder-cz-overview.svg', [960, 540]],
  ];
  assert.deepEqual(
    manifest.maps.map((m) => [m.id, m.title, m.image]),
    expected.map(([id, title, image]) => [id, title, image]),
  );
  for (const [, , image, size] of expected) {
    const name = image.replace('./maps/', '');
    const data = read(name);
    assert.deepEqual(name.endsWith('.webp') ? webpSize(data) : svgSize(data.toString('utf8')), size, name);
  }
  const credits = manifest.maps.map((m) => m.credits);
  assert.equal(new Set(credits.slice(0, 5)).size, 1);
  assert.notEqual(credits[5], credits[0]);
  for (const line of credits) assert.ok(typeof line === 'string' && line.length > 0 && !line.includes('\n'));
});

// Each copy: its manifest field, its file's suffix, and its width for a plan of a width.
const COPIES = [
  ['thumb', '-thumb.webp', () => 544],
  ['half', '-half.webp', (width) => width / 2],
];

test("each plan has a small copy for the HUD's grid, 544 px wide, and one at half its width for the mini map, of the plan's shape; a placeholder has no copies", () => {
  const manifest = JSON.parse(read('manifest.json'));
  for (const entry of manifest.maps) {
    const name = entry.image.replace('./maps/', '');
    if (!name.endsWith('.webp')) {
      assert.equal(entry.thumb, entry.image);
      assert.equal(entry.half, undefined);
      continue;
    }
    const full = read(name);
    const [width, height] = webpSize(full);
    for (const [field, suffix, widthOf] of COPIES) {
      const copy = entry[field];
      assert.equal(copy, entry.image.replace(/\.webp$/, suffix));
      const small = read(copy.replace('./maps/', ''));
      const [w, h] = webpSize(small);
      assert.equal(w, widthOf(width), copy);
      assert.ok(Math.abs(h - (height * w) / width) <= 1, copy);
      assert.ok(small.length < full.length, copy);
    }
  }
});

test('the placeholder copies are identical to their originals', () => {
  const overview = read('placeholder-cz-overview.svg');
  for (const copy of ['checkmate.svg', 'orb.svg', 'ruin.svg', 'superv.svg']) assert.ok(read(copy).equals(overview), copy);
  const approach = read('placeholder-exec-approach.svg');
  assert.ok(read('exec.svg').equals(approach));
  assert.ok(!approach.equals(overview));
  assert.match(overview.toString(), /CZ OVERVIEW MAP PLACEHOLDER/);
  assert.match(approach.toString(), /EXEC HANGAR APPROACH PLACEHOLDER/);
  assert.deepEqual(svgSize(approach.toString()), [960, 540]);
});
