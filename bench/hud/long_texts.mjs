#!/usr/bin/env node
// Polls of the trading view with new 1 MB texts in the HUD page in WebKitGTK, against
// the same polls with short texts (the floor), poll by poll in turn, each side in a
// view and web process of its own on one private desktop (the page tests' WebKitGTK
// tier, tests/web/support/webkit.mjs):
//   time  the main thread of the page from a poll's arrival to its next frame drawn:
//         the status parsed and applied twice, as the window's event and the publish
//         script each bring it, then the frame; on the MOX tab's Alerts pane (one
//         alert) and in an open chat (three messages), each text new at every poll;
//   PSS   of each side's web process at the start, after the polls, after a rest, and
//         after a rest once a poll of short texts has replaced the long ones.
//
// usage: long_texts.mjs [--polls 8] [--size 1100000] [--rest 10] [--dist DIR]
//        (the built pages of DIST, else build/dist: another build's to compare)
import { readFileSync, readdirSync } from 'node:fs';
import { loadavg } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const { values: args } = parseArgs({
  options: {
    polls: { type: 'string', default: '8' },
    size: { type: 'string', default: '1100000' },
    rest: { type: 'string', default: '10' },
    dist: { type: 'string', default: join(repoRoot, 'build/dist') },
  },
});
process.env.VDR_PAGE_ENGINE = 'webkit';
process.env.VDR_DIST_DIR = resolve(args.dist);
const { startHarness } = await import('../../tests/web/support/harness.mjs');

const POLLS = Number(args.polls);
const SIZE = Number(args.size);
const FLOOR_SIZE = 60;

const children = (pid) =>
  readdirSync('/proc')
    .filter((d) => /^\d+$/.test(d))
    .filter((d) => {
      try {
        return readFileSync(`/proc/${d}/stat`, 'utf8').split(') ')[1].split(' ')[1] === String(pid);
      } catch {
        return false;
      }
    })
    .map(Number);
const descendants = (pid) => children(pid).flatMap((c) => [c, ...descendants(c)]);
const comm = (pid) => readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
const webProcesses = () => new Set(descendants(process.pid).filter((p) => comm(p).startsWith('WebKitWebProces')));
const pssMib = (pid) => Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1]) / 1024;

// The page's side of a poll: the view's text made outside the timing, then the time
// of its two deliveries and the next frame.
function installPoller(t) {
  return t.page.evaluate(() => {
    const AT = Date.UTC(2026, 0, 5, 9, 7);
    window.__benchPoll = async (seed, size) => {
      const text = (word) => `${word}${seed} `.repeat(Math.ceil(size / (word.length + String(seed).length + 1))).slice(0, size) + '\nlast line';
      const thread = { hash: 'h1', id: 0, title: 'Deal', otherParty: 'Trader', closed: false, unread: 0,
        messages: [1, 2, 3].map((id) => ({ id, from: 'Trader', text: text(`chat${id}`), at: AT + id })) };
      const status = JSON.stringify({ mox: { enabled: true, status: 'ok', unread: 0,
        notifications: [{ id: 1, message: text('offer'), at: AT }], activeDeals: [], threads: [thread] } });
      const start = performance.now();
      for (let i = 0; i < 2; i++) window.__vdrApplyOpsHud(JSON.parse(status));
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      return performance.now() - start;
    };
  });
}

async function openSide(h) {
  const before = webProcesses();
  const t = await h.open('ops-hud.html', { viewport: { width: 600, height: 740 } });
  const pid = [...webProcesses()].find((p) => !before.has(p));
  await installPoller(t);
  await t.page.evaluate(() => window.__benchPoll(0, 10));
  await t.page.click('#tabs .tab[data-tab="mox"]');
  return { t, pid };
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const fmt = (v, d = 0) => v.toFixed(d);
let seed = 1;

async function pollPairs(program, floor, label) {
  const rows = [];
  for (let i = 0; i < POLLS; i++) {
    const p = await program.t.page.evaluate((a) => window.__benchPoll(...a), [seed++, SIZE]);
    const f = await floor.t.page.evaluate((a) => window.__benchPoll(...a), [seed++, FLOOR_SIZE]);
    rows.push({ p, f });
  }
  const ps = rows.map((r) => r.p);
  const fs = rows.map((r) => r.f);
  console.log(`| ${label} | ${fmt(median(ps))} (${fmt(Math.min(...ps))}-${fmt(Math.max(...ps))}) | ${fmt(median(fs))} (${fmt(Math.min(...fs))}-${fmt(Math.max(...fs))}) | ${fmt(median(rows.map((r) => r.p / r.f)), 2)} |`);
}

const openChat = (side) =>
  side.t.page.click('#moxSubs [data-mox-sub="messages"]').then(() => side.t.page.click('#moxChatList .open-btn'));

const h = await startHarness();
try {
  const program = await openSide(h);
  const floor = await openSide(h);
  const pss = [['start', pssMib(program.pid), pssMib(floor.pid)]];
  console.log(`dist ${process.env.VDR_DIST_DIR}; ${POLLS} polls a pane, texts of ${SIZE} characters against ${FLOOR_SIZE}; load ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
  console.log('\n| pane | new long texts: ms to the next frame, median (range) | floor: short texts | ratio, median of pairs |\n| --- | ---: | ---: | ---: |');
  await pollPairs(program, floor, 'Alerts');
  pss.push([`after ${POLLS} polls (Alerts)`, pssMib(program.pid), pssMib(floor.pid)]);
  await openChat(program);
  await openChat(floor);
  await pollPairs(program, floor, 'open chat');
  pss.push([`after ${2 * POLLS} polls (open chat)`, pssMib(program.pid), pssMib(floor.pid)]);
  await new Promise((r) => setTimeout(r, Number(args.rest) * 1000));
  pss.push([`${args.rest} s later`, pssMib(program.pid), pssMib(floor.pid)]);
  // What stays of the long texts once the view no longer holds them.
  await program.t.page.evaluate((a) => window.__benchPoll(...a), [seed++, FLOOR_SIZE]);
  await new Promise((r) => setTimeout(r, Number(args.rest) * 1000));
  pss.push([`${args.rest} s after a poll of short texts`, pssMib(program.pid), pssMib(floor.pid)]);
  console.log('\n| web process PSS (MiB) | long texts | floor | difference |\n| --- | ---: | ---: | ---: |');
  for (const [when, p, f] of pss) console.log(`| ${when} | ${fmt(p, 1)} | ${fmt(f, 1)} | ${fmt(p - f, 1)} |`);
  console.log(`\nload ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
} finally {
  await h.stop();
}
