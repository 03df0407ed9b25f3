// The maker's release description and the rules an offered installer must pass before
// its address, digest and file name go to the native update command (which checks the
// same host again).
import { downloadHost } from '../../../config/hosts.json';

export const DOWNLOAD_HOST = downloadHost;
export const RELEASE_URL = `https://${downloadHost}/api/apps/voidreach-revuvovu/release`;
const DOWNLOAD_PATH_PREFIX = '/downloads/voidreach-revuvovu/';
const FETCH_TIMEOUT_MS = 8000;

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// [major, minor, patch] from "1.2.3", "v1.2.3" or "1.2.3-beta"; null otherwise.
export function parseVersion(text) {
  if (typeof text !== 'string') return null;
  const match = /^[vV]?(\d+)\.(\d+)\.(\d+)/.exec(text.trim());
  return match ? [Number(match[1]), Number(match[2]), Number(match[3])] : null;
}

export function isNewerVersion(release, running) {
  const a = parseVersion(release);
  const b = parseVersion(running);
  if (!a || !b) return false;
  for (let i = 0; i < 3; i += 1) {
    if (a[i] !== b[i]) return a[i] > b[i];
  }
  return false;
}

export function isAllowedDownloadUrl(url) {
  if (typeof url !== 'string') return false;
  let parsed;
  try {
    parsed = new URL(url);
  } catch {
    return false;
  }
  const host = parsed.hostname.toLowerCase();
  const allowed = downloadHost.toLowerCase();
  return (
    parsed.protocol === 'https:' &&
    (host === allowed || host === `www.${allowed}`) &&
    parsed.pathname.startsWith(DOWNLOAD_PATH_PREFIX)
  );
}

export function parseReleaseAsset(entry) {
  if (!isObject(entry)) return null;
  const { url, sha256, fileName } = entry;
  if (typeof sha256 !== 'string' || typeof fileName !== 'string') return null;
  if (!isAllowedDownloadUrl(url)) return null;
  const digest = sha256.trim().toLowerCase();
  if (!/^[0-9a-f]{64}$/.test(digest)) return null;
  const name = fileName.trim();
  if (!name || name.includes('..') || name.includes('/') || name.includes('\\')) return null;
  return { url, sha256: digest, fileName: name };
}

export function parseReleaseInfo(data) {
  if (!isObject(data) || typeof data.version !== 'string') return null;
  const version = data.version.trim();
  if (!parseVersion(version)) return null;
  return { version, windows: parseReleaseAsset(data.windows), linux: parseReleaseAsset(data.linux) };
}

export function pickReleaseAsset(info, userAgent) {
  return String(userAgent || '').toLowerCase().includes('linux') ? info.linux : info.windows;
}

// The description, or null on any failure (network, error status, time-out, not JSON).
export async function fetchReleaseInfo() {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), FETCH_TIMEOUT_MS);
  try {
    const reply = await fetch(RELEASE_URL, { cache: 'no-store', signal: controller.signal });
    if (!reply.ok) return null;
    return parseReleaseInfo(JSON.parse(await reply.text()));
  } catch {
    return null;
  } finally {
    clearTimeout(timer);
  }
}
