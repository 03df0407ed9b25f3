// The HUD's page writers. Each writes only where the value differs, so a repaint that
// changes nothing costs no style or layout work.
export const $ = (id) => document.getElementById(id);

export function setTextIfChanged(el, text) {
  if (!el) return;
  const next = text === null || text === undefined ? '' : String(text);
  if (el.textContent !== next) el.textContent = next;
}

export function setClassIfChanged(el, className) {
  if (!el) return;
  if (el.getAttribute('class') !== className) el.setAttribute('class', className);
}

export function setClassFlag(el, name, on) {
  if (el && el.classList.contains(name) !== on) el.classList.toggle(name, on);
}

export function setHidden(el, hidden) {
  if (el && el.hidden !== hidden) el.hidden = hidden;
}
