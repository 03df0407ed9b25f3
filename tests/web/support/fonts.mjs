// Fonts for a page test: a fontconfig file (FONTCONFIG_FILE) under which the engine
// finds one font family and no other, so every family a page names, the generic
// ones included, is drawn in it, as on a desktop whose sans-serif it is.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// The sans-serif fonts that desktops give pages: DejaVu Sans on a bare Debian, Noto
// Sans on KDE and GNOME, Liberation Sans where Arial's metrics are asked for,
// Cantarell on older GNOME. scripts/setup.sh installs them.
export const DESKTOP_SANS_SERIF = ['DejaVu Sans', 'Noto Sans', 'Liberation Sans', 'Cantarell'];

const config = (family) => `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont>
    <acceptfont><pattern><patelt name="family"><string>${family}</string></patelt></pattern></acceptfont>
    <rejectfont><pattern></pattern></rejectfont>
  </selectfont>
</fontconfig>
`;

/** The machine's copy of the family alone: `{ file, dispose }`, `file` for FONTCONFIG_FILE. */
export function onlyFontFamily(family) {
  const dir = mkdtempSync(join(tmpdir(), 'vdr-fonts-'));
  const file = join(dir, 'fonts.conf');
  writeFileSync(file, config(family));
  const listed = execFileSync('fc-list', [':', 'family'], { env: { ...process.env, FONTCONFIG_FILE: file }, encoding: 'utf8' })
    .split('\n')
    .filter(Boolean);
  if (!listed.length || !listed.every((names) => names.split(',').includes(family))) {
    rmSync(dir, { recursive: true, force: true });
    throw new Error(`the font ${family} is not installed (scripts/setup.sh installs it): ${listed.join('; ')}`);
  }
  return { file, dispose: () => rmSync(dir, { recursive: true, force: true }) };
}
