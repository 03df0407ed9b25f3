// What the HUD shows at this moment, and the repaint of exactly that. The clocks and
// timers of parts that are not displayed go on being computed by their owners; only
// their drawing waits until they show, and every change of the view repaints at once.
import { $ } from './display.js';

const shownBlock = (id) => {
  const el = $(id);
  return !!el && !el.classList.contains('hidden-mod');
};

// The parts of the page that are displayed: `on` and `compact` are the frame's
// classes, `tab` the name of the active tab while its panel shows, `vault` whether
// the vault-door blocks are switched on.
export function visibleRegions({ on, compact, tab, vault }) {
  const full = on && !compact;
  const lite = on && compact;
  return {
    header: full,
    hangar: full && tab === 'hangar',
    vault: full && tab === 'hangar' && vault,
    tools: full && tab === 'tools',
    lite,
    liteVault: lite && vault,
  };
}

export function currentRegions() {
  const frame = $('shell');
  const active = document.querySelector('#tabs .tab.active:not(.hidden-mod)');
  return visibleRegions({
    on: !!frame && frame.classList.contains('on') && !frame.classList.contains('off'),
    compact: !!frame && frame.classList.contains('compact'),
    tab: active ? active.getAttribute('data-tab') : null,
    vault: shownBlock('ruinVaultBlock'),
  });
}

const painters = [];

// Each painter draws its parts of the given regions and nothing else.
export function addPainters(...fns) {
  painters.push(...fns);
}

export function paintVisible() {
  const regions = currentRegions();
  for (const paint of painters) paint(regions);
}
