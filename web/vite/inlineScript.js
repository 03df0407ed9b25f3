// A page that is one self-contained file keeps its script as modules in the source:
// the build bundles them into one classic script and writes it inline in place of the
// page's module tag. The Ops HUD and the AFK banner are such pages: the window's one
// load brings the whole page, nothing more is fetched before its script runs, and the
// bundle's own scope keeps the modules' names off the page's globals.
import { basename, resolve } from 'node:path';
import { build } from 'vite';

async function bundle(entry) {
  const result = await build({
    configFile: false,
    logLevel: 'warn',
    build: {
      write: false,
      lib: { entry, formats: ['iife'], name: 'vdrInline' },
    },
  });
  const outputs = (Array.isArray(result) ? result : [result]).flatMap((r) => r.output);
  if (outputs.length !== 1 || outputs[0].type !== 'chunk') {
    throw new Error(`${entry}: bundling must give one script, got ${outputs.map((o) => o.fileName).join(', ')}`);
  }
  const { code } = outputs[0];
  // The minifier writes "</script" inside strings as "<\/script"; one left anywhere
  // else would end the inline script early.
  if (/<\/script/i.test(code)) throw new Error(`${entry}: the bundle holds "</script" and cannot be inlined`);
  return code;
}

export default function inlineScript({ page, src, root }) {
  const tag = `<script type="module" src="${src}"></script>`;
  return {
    name: 'vdr-inline-script',
    apply: 'build',
    transformIndexHtml: {
      order: 'pre',
      async handler(html, ctx) {
        if (basename(ctx.filename) !== page) return html;
        const at = html.indexOf(tag);
        if (at < 0 || html.indexOf(tag, at + 1) >= 0) throw new Error(`${page}: needs the tag ${tag} exactly once`);
        const code = await bundle(resolve(root, src));
        return `${html.slice(0, at)}<script>\n${code}</script>${html.slice(at + tag.length)}`;
      },
    },
  };
}
