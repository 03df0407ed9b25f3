import { describe, expect, it } from 'vitest';
import hosts from '../../../config/hosts.json';
import {
  DOWNLOAD_HOST,
  RELEASE_URL,
  isAllowedDownloadUrl,
  isNewerVersion,
  parseReleaseAsset,
  parseReleaseInfo,
  parseVersion,
  pickReleaseAsset,
} from '../../../web/assets/panel/release.js';

const HOST = hosts.downloadHost;
const SHA = 'ab'.repeat(32);
const asset = (over = {}) => ({ url: `https://${HOST}/downloads/voidreach-revuvovu/setup.bin`, sha256: SHA, fileName: 'setup.bin', ...over });

describe('the download host', () => {
  it('comes from the shared host configuration', () => {
    expect(DOWNLOAD_HOST).toBe(HOST);
    expect(RELEASE_URL).toBe(`https://${HOST}/api/apps/voidreach-revuvovu/release`);
  });
});

describe('versions', () => {
  it.each([
    ['1.3.2', [1, 3, 2]],
    [' v1.3.3 ', [1, 3, 3]],
    ['V2.0.0', [2, 0, 0]],
    ['1.4.0-beta', [1, 4, 0]],
    ['2.0', null],
    ['vv1.2.3', null],
    ['x1.2.3', null],
    ['', null],
    [130, null],
  ])('parseVersion(%j) = %j', (text, parsed) => {
    expect(parseVersion(text)).toEqual(parsed);
  });

  it.each([
    ['v1.3.3', '1.3.2', true],
    ['1.3.2', '1.3.2', false],
    ['1.10.0', '1.9.9', true],
    ['1.9.9', '1.10.0', false],
    ['1.4.0-beta', '1.3.2', true],
    ['2.0', '1.3.2', false],
    ['2.0.0', 'junk', false],
    ['1.3.1', '1.3.2', false],
    ['2.0.0', '1.99.99', true],
  ])('isNewerVersion(%j, %j) = %s', (release, running, newer) => {
    expect(isNewerVersion(release, running)).toBe(newer);
  });
});

describe('release assets', () => {
  it.each([
    [`https://${HOST}/downloads/voidreach-revuvovu/a.bin`, true],
    [`https://www.${HOST}/downloads/voidreach-revuvovu/a.bin`, true],
    [`https://${HOST.toUpperCase()}/downloads/voidreach-revuvovu/a.bin`, true],
    [`http://${HOST}/downloads/voidreach-revuvovu/a.bin`, false],
    [`https://evil.example/downloads/voidreach-revuvovu/a.bin`, false],
    [`https://${HOST}.evil.example/downloads/voidreach-revuvovu/a.bin`, false],
    [`https://cdn.${HOST}/downloads/voidreach-revuvovu/a.bin`, false],
    [`https://${HOST}/downloads/other/a.bin`, false],
    [`https://${HOST}/downloads/voidreach-revuvovu/../other/a.bin`, false],
    [`https://${HOST}/downloads/voidreach-revuvovu`, false],
    ['/downloads/voidreach-revuvovu/a.bin', false],
    ['not a url', false],
  ])('isAllowedDownloadUrl(%s) = %s', (url, ok) => {
    expect(isAllowedDownloadUrl(url)).toBe(ok);
  });

  it('lower-cases the digest and trims the file name; the address stays as given', () => {
    expect(parseReleaseAsset(asset({ sha256: ` ${SHA.toUpperCase()} `, fileName: '  setup.bin ' }))).toEqual(asset());
  });

  it.each([
    ['a 63-character digest', { sha256: SHA.slice(1) }],
    ['a digest with a non-hex character', { sha256: 'g' + SHA.slice(1) }],
    ['a file name with ..', { fileName: 'a..b' }],
    ['a file name with /', { fileName: 'dir/setup.bin' }],
    ['a file name with \\', { fileName: 'dir\\setup.bin' }],
    ['a blank file name', { fileName: '   ' }],
    ['an address on http', { url: `http://${HOST}/downloads/voidreach-revuvovu/setup.bin` }],
    ['a digest that is not text', { sha256: 5 }],
  ])('drops an entry with %s', (_what, over) => {
    expect(parseReleaseAsset(asset(over))).toBeNull();
  });

  it.each([[null], ['text'], [[asset()]]])('drops an entry that is not an object: %j', (entry) => {
    expect(parseReleaseAsset(entry)).toBeNull();
  });
});

describe('release description', () => {
  it('keeps the trimmed version text and the valid entries', () => {
    expect(parseReleaseInfo({ version: ' v1.4.0 ', windows: asset(), linux: asset({ fileName: '../x' }) })).toEqual({
      version: 'v1.4.0',
      windows: asset(),
      linux: null,
    });
  });

  it.each([[{ version: '2.0', linux: asset() }], [{ version: 140 }], [{}], [null], [[]]])('refuses %j', (data) => {
    expect(parseReleaseInfo(data)).toBeNull();
  });

  it.each([
    ['Mozilla/5.0 (X11; Linux x86_64)', 'linux'],
    ['Mozilla/5.0 (X11; LINUX x86_64)', 'linux'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'windows'],
  ])('user agent %s picks the %s entry', (ua, which) => {
    const info = { version: '9.9.9', windows: asset({ fileName: 'w.exe' }), linux: asset({ fileName: 'l.bin' }) };
    expect(pickReleaseAsset(info, ua)).toBe(info[which]);
  });

  it('picks nothing on Linux without a linux entry, even with a windows one', () => {
    expect(pickReleaseAsset({ version: '9.9.9', windows: asset(), linux: null }, 'X11; Linux')).toBeNull();
  });
});
