import { expect, test } from 'vitest';
import { visibleRegions } from '../../../../web/assets/hud/view.js';

const drawn = (view) =>
  Object.entries(visibleRegions(view))
    .filter(([, shown]) => shown)
    .map(([name]) => name);

test.each([
  [{ on: true, compact: false, tab: 'hangar', vault: true }, ['header', 'hangar', 'vault']],
  [{ on: true, compact: false, tab: 'hangar', vault: false }, ['header', 'hangar']],
  [{ on: true, compact: false, tab: 'tools', vault: true }, ['header', 'tools']],
  [{ on: true, compact: false, tab: 'guide', vault: true }, ['header']],
  [{ on: true, compact: false, tab: null, vault: true }, ['header']],
  [{ on: true, compact: true, tab: 'tools', vault: true }, ['lite', 'liteVault']],
  [{ on: true, compact: true, tab: 'hangar', vault: false }, ['lite']],
  [{ on: false, compact: false, tab: 'hangar', vault: true }, []],
  [{ on: false, compact: true, tab: 'tools', vault: true }, []],
])('%j draws %j', (view, regions) => {
  expect(drawn(view)).toEqual(regions);
});
