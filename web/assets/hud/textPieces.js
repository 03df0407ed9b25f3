// A long text set as pieces of some thousands of characters, each a block that the
// engine lays out and paints only while it is near the view (main.css: .piece). Set
// as one node, a text of a megabyte cost the HUD its whole layout and painting at
// every new poll, though its box shows a few lines of it. The pieces hold the whole
// text, as text, in order.
export const PIECE_MAX = 16384;

const isHighSurrogate = (code) => code >= 0xd800 && code <= 0xdbff;

// Where the piece that begins at `start` ends: after its last line break, else after
// its last space, in its second half, so that lines break where they would anyway;
// else at the limit, never inside a character.
function pieceEnd(text, start, max) {
  const limit = start + max;
  if (limit >= text.length) return text.length;
  const floor = start + Math.floor(max / 2);
  const tail = text.slice(floor, limit);
  const newline = tail.lastIndexOf('\n');
  if (newline >= 0) return floor + newline + 1;
  const space = tail.lastIndexOf(' ');
  if (space >= 0) return floor + space + 1;
  return isHighSurrogate(text.charCodeAt(limit - 1)) ? limit - 1 : limit;
}

export function textPieces(text, max = PIECE_MAX) {
  const pieces = [];
  for (let start = 0; start < text.length; ) {
    const end = pieceEnd(text, start, max);
    pieces.push(text.slice(start, end));
    start = end;
  }
  return pieces;
}

export function setPiecedText(el, text) {
  if (text.length <= PIECE_MAX) {
    el.textContent = text;
    return;
  }
  el.replaceChildren(
    ...textPieces(text).map((piece) => {
      const block = document.createElement('div');
      block.className = 'piece';
      block.textContent = piece;
      return block;
    }),
  );
}
