// Without a compositor the overlays cannot blend with the game: each is cut to what
// it draws, and its see-through parts are solid. The panel says so while that holds.
import { isComposited } from '../api/app.js';
import { listen } from '../api/event.js';
import { COMPOSITOR } from '../api/events.js';
import { hideLine, showLine } from '../shared/dom.js';

export const NO_COMPOSITOR_TEXT =
  'The overlays need a compositor to blend with the game. Without one, each shows only what it draws, without transparency.';

function showCompositor(composited) {
  if (composited === false) showLine('compositorNotice', NO_COMPOSITOR_TEXT);
  else hideLine('compositorNotice');
}

export function followCompositor() {
  listen(COMPOSITOR, (evt) => showCompositor(evt.payload)).catch(() => {
    // Without the event the notice keeps the answer given at start.
  });
  isComposited().then(showCompositor, () => {
    // Unknown: nothing is said.
  });
}
