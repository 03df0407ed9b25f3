// Without a compositor the overlays cannot blend with the game: each is cut to what
// it draws, and its see-through parts are solid. The panel says so while that holds.
import { followCompositor } from '../api/compositor.js';
import { hideLine, showLine } from '../shared/dom.js';

export const NO_COMPOSITOR_TEXT =
  'The overlays need a compositor to blend with the game. Without one, each shows only what it draws, without transparency.';

function showCompositor(composited) {
  if (composited === false) showLine('compositorNotice', NO_COMPOSITOR_TEXT);
  else hideLine('compositorNotice');
}

// While the layer's answer is unknown, nothing is said.
export function followCompositorNotice() {
  followCompositor(showCompositor);
}
