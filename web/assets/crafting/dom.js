// Element building for the crafting views: every text from the catalogue, the
// materials file or a tracked card goes in as text, never as markup.
export function el(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = String(text);
  return node;
}

export function button(className, text, title, onClick) {
  const b = el('button', className, text);
  b.type = 'button';
  if (title) b.title = title;
  if (onClick) b.addEventListener('click', onClick);
  return b;
}

// A one-line notice: shown with its text, hidden when there is none.
export function showLine(node, text) {
  if (!node) return;
  node.textContent = text;
  node.hidden = text === '';
}
