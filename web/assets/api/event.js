// Events between windows. Handlers receive `{ event, payload, sender }`: the sender is
// the label of the window whose page emitted the event, as the native layer saw it
// (null for the native side's own events).
import { callPageApi } from './core.js';
import { fromItsSenders } from './events.js';

// Resolves with a function that removes the listener. The handler hears the event only
// from its own senders (events.js); an unknown name rejects.
export function listen(name, handler) {
  return callPageApi((api) => api.event.listen(name, fromItsSenders(name, handler)));
}

// Like listen, but the handler runs for the first event only.
export async function once(name, handler) {
  let done = false;
  let unlisten = null;
  unlisten = await listen(name, (evt) => {
    if (done) return;
    done = true;
    if (unlisten) unlisten();
    handler(evt);
  });
  if (done) unlisten();
  return unlisten;
}

// To every window, the sender included.
export function emit(name, payload) {
  return callPageApi((api) => api.event.emit(name, payload));
}

// To the one window with this label.
export function emitTo(label, name, payload) {
  return callPageApi((api) => api.event.emitTo(label, name, payload));
}
