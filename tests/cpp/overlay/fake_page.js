// Runs one script of the overlay side against a small stand-in of a page and
// prints what the script did to it. Reads {script, page} as JSON on stdin:
//   page.shell      "on", "off" or null (no element with the id "shell")
//   page.banner     the same for the element with the id "banner"
//   page.href, page.title
//   page.globals    page globals present before the script runs
//   page.apply      names of apply functions the page defines
// Prints {shell, shellDisplay, banner, html, body, opacity, applied, invokes,
// globals, error}; html and body are their backgrounds, opacity is the
// document element's and the body's {html, body}.
const vm = require('node:vm');

const input = JSON.parse(require('node:fs').readFileSync(0, 'utf8'));
const page = input.page || {};
const applied = [];
const invokes = [];

function classList(initial) {
  const set = new Set(initial ? [initial] : []);
  return { add: (c) => set.add(c), remove: (c) => set.delete(c), list: () => [...set].sort() };
}

function element(initial) {
  return initial == null ? null : { classList: classList(initial), style: {} };
}
const shell = element(page.shell);
const banner = element(page.banner);
const html = { style: {} };
const body = { style: {} };
const window = {
  __VDR__: { invoke: (cmd, args) => { invokes.push([cmd, args]); return Promise.resolve(null); } },
};
for (const [name, value] of Object.entries(page.globals || {})) window[name] = value;
for (const name of page.apply || []) window[name] = (status) => applied.push([name, status]);
window.window = window;
window.JSON = JSON;
window.String = String;
window.location = { href: page.href || '' };
window.document = {
  title: page.title || '',
  documentElement: html,
  body,
  getElementById: (id) => ({ shell, banner })[id] || null,
};

let error = null;
try {
  vm.runInNewContext(input.script, window);
} catch (e) {
  error = String(e);
}
const globals = {};
for (const name of Object.keys(window))
  if (name.startsWith('__vdr') && typeof window[name] !== 'function') globals[name] = window[name];
process.stdout.write(JSON.stringify({
  shell: shell ? shell.classList.list() : null,
  shellDisplay: shell ? shell.style.display || null : null,
  banner: banner ? banner.classList.list() : null,
  html: html.style.background || null,
  body: body.style.background || null,
  opacity: { html: html.style.opacity || null, body: body.style.opacity || null },
  applied,
  invokes,
  globals,
  error,
}));
