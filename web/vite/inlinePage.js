// A page that is one self-contained file keeps its script as modules and its style
// sheet as a file in the source: the build bundles the modules into one classic script
// and the sheet with what it imports into one style, and writes each inline in place
// of the page's tag for it. The Ops HUD and the AFK banner are such pages: the
// window's one load brings the whole page, nothing more is fetched before it is drawn
// and its script runs, and the bundle's own scope keeps the modules' names off the
// page's globals.
import { basename, resolve } from 'node:path';
import { build } from 'vite';

// The one output of one bundling, kept in memory.
async function bundled(entry, options) {
  const result = await build({ configFile: false, logLevel: 'warn', build: { write: false, ...options } });
  const outputs = (Array.isArray(result) ? result : [result]).flatMap((r) => r.output);
  if (outputs.length !== 1) throw new Error(`${entry}: bundling must give one file, got ${outputs.map((o) => o.fileName).join(', ')}`);
  return outputs[0];
}

// The text to write inside the tag `element`. The script's minifier writes
// "</script" inside strings as "<\/script"; one left anywhere would end the tag early.
function inlineText(entry, element, text) {
  if (new RegExp(`</${element}`, 'i').test(text)) throw new Error(`${entry}: the bundle holds "</${element}" and cannot be inlined`);
  return text;
}

async function bundleScript(entry) {
  const out = await bundled(entry, { lib: { entry, formats: ['iife'], name: 'vdrInline' } });
  if (out.type !== 'chunk') throw new Error(`${entry}: bundling must give a script, got ${out.fileName}`);
  return inlineText(entry, 'script', out.code);
}

async function bundleSheet(entry) {
  const out = await bundled(entry, { rollupOptions: { input: entry } });
  if (out.type !== 'asset' || !out.fileName.endsWith('.css')) throw new Error(`${entry}: bundling must give a style sheet, got ${out.fileName}`);
  return inlineText(entry, 'style', String(out.source));
}

// Where the page holds `tag`, which must be once.
function placeOf(html, page, tag) {
  const at = html.indexOf(tag);
  if (at < 0 || html.indexOf(tag, at + 1) >= 0) throw new Error(`${page}: needs the tag ${tag} exactly once`);
  return at;
}

export default function inlinePage({ page, script, sheet, root }) {
  const tags = [
    [`<link rel="stylesheet" href="${sheet}">`, async () => `<style>\n${await bundleSheet(resolve(root, sheet))}</style>`],
    [`<script type="module" src="${script}"></script>`, async () => `<script>\n${await bundleScript(resolve(root, script))}</script>`],
  ];
  return {
    name: 'vdr-inline-page',
    apply: 'build',
    transformIndexHtml: {
      order: 'pre',
      async handler(html, ctx) {
        if (basename(ctx.filename) !== page) return html;
        for (const [tag, inline] of tags) {
          const at = placeOf(html, page, tag);
          html = `${html.slice(0, at)}${await inline()}${html.slice(at + tag.length)}`;
        }
        return html;
      },
    },
  };
}
