// Whether a compositor blends the windows: `changed` hears the layer's answer at
// start and every change after it (the "vdr-compositor" event), true or false.
import { isComposited } from './app.js';
import { listen } from './event.js';
import { COMPOSITOR } from './events.js';

export function followCompositor(changed) {
  let known = null;
  const follow = (now) => {
    if (typeof now !== 'boolean' || now === known) return;
    known = now;
    changed(now);
  };
  listen(COMPOSITOR, (evt) => follow(evt.payload)).catch(() => {
    // Without the event the answer given at start stands.
  });
  isComposited().then(follow, () => {
    // Unknown: `changed` is not called.
  });
}
