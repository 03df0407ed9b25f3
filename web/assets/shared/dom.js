// Small page helpers. Every text that may come from outside the page (command
// failures, release descriptions) goes in through textContent, never as markup.

export const byId = (id) => document.getElementById(id);

// Shows a status line with this text (and class list, when given).
export function showLine(id, text, className) {
  const el = byId(id);
  if (!el) return;
  if (className !== undefined) el.className = className;
  el.textContent = text;
  el.hidden = false;
}

export function hideLine(id) {
  const el = byId(id);
  if (!el) return;
  el.hidden = true;
  el.textContent = '';
}

// A rejected command carries its failure text as a plain string; anything else thrown
// on the way is turned into its message.
export function failureText(err) {
  if (typeof err === 'string') return err;
  if (err && typeof err.message === 'string') return err.message;
  return String(err);
}
