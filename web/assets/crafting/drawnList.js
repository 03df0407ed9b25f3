// Lists drawn entry by entry. A list reaches a window more than once for one change
// (its own edit, then the broadcast to every window and to each by name), and a tick
// changes one card of many: an entry whose key is the one drawn at its place keeps its
// node, so a change redraws only the entries it changed and a list drawn again
// unchanged touches nothing.
const drawn = new WeakMap();

// The container's children are its entries in order: `entries` is [{key, draw}],
// `draw` making the entry's node when its key is new at its place.
export function drawList(container, entries) {
  const before = drawn.get(container);
  const intact = before && before.nodes.length === container.childNodes.length
    && before.nodes.every((node, i) => container.childNodes[i] === node);
  const nodes = entries.map((entry, i) => (intact && before.keys[i] === entry.key ? before.nodes[i] : entry.draw()));
  if (!intact) {
    container.replaceChildren(...nodes);
  } else {
    nodes.forEach((node, i) => {
      if (i >= before.nodes.length) container.append(node);
      else if (node !== before.nodes[i]) container.replaceChild(node, before.nodes[i]);
    });
    for (const stale of before.nodes.slice(nodes.length)) stale.remove();
  }
  drawn.set(container, { keys: entries.map((entry) => entry.key), nodes });
}

// The next drawing makes every entry anew: for a list whose controls may show an edit
// that was not kept.
export function forgetDrawnList(container) {
  drawn.delete(container);
}

// The settings and handlers of a container's drawing, one object for the container
// brought up to date by each drawing: entries drawn before keep their handlers, and
// those read it when they run.
const contexts = new WeakMap();

export function drawingContext(container, values) {
  if (!contexts.has(container)) contexts.set(container, {});
  return Object.assign(contexts.get(container), values);
}

// The key of a card drawn at `place` with the drawing's own settings.
export const cardKey = (card, place, settings) => JSON.stringify([place, settings, card]);
