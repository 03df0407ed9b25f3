// The Ops HUD is a plain inline page, so it cannot import the build settings: the
// hangar-cycle site's host is written into it at build time instead. A host that is
// not a plain host name stops the build rather than ending up inside a script.
import { readFileSync } from 'node:fs';

const PLACEHOLDER = /%VDR_HANGAR_SITE_HOST%/g;
const HOST_NAME = /^[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*$/;

export function readHangarHost(hostsFile) {
  const host = JSON.parse(readFileSync(hostsFile, 'utf8')).hangarSiteHost;
  if (typeof host !== 'string' || !HOST_NAME.test(host)) {
    throw new Error(`${hostsFile}: "hangarSiteHost" must be a plain host name, got ${JSON.stringify(host)}`);
  }
  return host;
}

export default function hangarHost(hostsFile) {
  const host = readHangarHost(hostsFile);
  return {
    name: 'vdr-hangar-host',
    transformIndexHtml: {
      order: 'pre',
      handler: (html) => html.replace(PLACEHOLDER, host),
    },
  };
}
