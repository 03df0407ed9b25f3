// The CZ Tools tab: one card per timer, built once and then updated in place while
// the tab shows; the timers themselves advance on every tick whether it shows or not.
import { formatClock } from './clock.js';
import { $, setClassFlag, setTextIfChanged } from './display.js';
import {
  advanceCzTimers,
  idleTimer,
  loadCzTimers,
  startTimer,
  timerStartText,
  timerStateText,
  toolRemainSec,
} from './czTimers.js';
import { isInteractive } from './frame.js';
import { readStore, writeStore } from './store.js';
import { currentRegions } from './view.js';

const TOOLS_KEY = 'vdr.czTools.v1';

let tools = [];
// Per timer id: the end it counts towards and the whole second it showed last.
const toolMemory = {};

export function loadTools() {
  tools = loadCzTimers(readStore(TOOLS_KEY), Date.now());
}

function saveTools() {
  writeStore(TOOLS_KEY, JSON.stringify(tools));
}

const findTool = (id) => tools.find((t) => t.id === id) || null;

function paintToolClock(t, now) {
  if (!t.running) {
    delete toolMemory[t.id];
    return formatClock(t.durationMs);
  }
  let sec = toolRemainSec(t, now);
  const memory = toolMemory[t.id];
  if (memory && memory.endsAt === t.endsAt && sec > memory.sec) sec = memory.sec;
  toolMemory[t.id] = { endsAt: t.endsAt, sec };
  return formatClock(sec * 1000);
}

// Runs on every tick: a timer that reached its end is idle and stored at once.
export function tickTools() {
  const finished = advanceCzTimers(tools, Date.now());
  for (const t of finished) delete toolMemory[t.id];
  if (finished.length) saveTools();
}

function element(tag, className, text) {
  const el = document.createElement(tag);
  if (className) el.className = className;
  if (text !== undefined) el.textContent = text;
  return el;
}

function buildCard(t, now) {
  const card = element('div', t.running ? 'timer-card running' : 'timer-card');
  card.setAttribute('data-id', t.id);
  const start = element('button', '', timerStartText(t));
  start.setAttribute('data-act', 'start');
  const stop = element('button', 'ghost', 'Stop');
  stop.setAttribute('data-act', 'stop');
  card.append(
    element('span', 'name', t.label),
    element('span', 'time', paintToolClock(t, now)),
    element('span', 'state', timerStateText(t)),
    start,
    stop,
  );
  return card;
}

// The cards by zone and category, in catalogue order, each with its current texts.
export function buildToolsDom() {
  const root = $('toolTimers');
  if (!root) return;
  root.textContent = '';
  const now = Date.now();
  let zoneBlock = null;
  let zone = null;
  let category = null;
  for (const t of tools) {
    if (t.zone !== zone) {
      zone = t.zone;
      category = null;
      zoneBlock = element('div', 'zone-block');
      zoneBlock.appendChild(element('h4', '', t.zone));
      root.appendChild(zoneBlock);
    }
    if (t.category !== category) {
      category = t.category;
      zoneBlock.appendChild(element('div', 'cat-label', t.category));
    }
    zoneBlock.appendChild(buildCard(t, now));
  }
}

export function paintTools(regions) {
  if (!regions.tools) return;
  const root = $('toolTimers');
  if (!root) return;
  const now = Date.now();
  for (const card of root.querySelectorAll('.timer-card')) {
    const t = findTool(card.getAttribute('data-id'));
    if (!t) continue;
    setTextIfChanged(card.querySelector('.time'), paintToolClock(t, now));
    setTextIfChanged(card.querySelector('.state'), timerStateText(t));
    setTextIfChanged(card.querySelector('button[data-act="start"]'), timerStartText(t));
    setClassFlag(card, 'running', t.running);
  }
}

// One handler for every card, bound once per page; it acts only while unlocked.
export function bindToolClicks() {
  const root = $('toolTimers');
  if (!root) return;
  root.addEventListener('click', (event) => {
    if (!isInteractive()) return;
    const target = event.target instanceof Element ? event.target : null;
    const button = target ? target.closest('button[data-act]') : null;
    if (!button || !root.contains(button)) return;
    const card = button.closest('.timer-card');
    const t = card ? findTool(card.getAttribute('data-id')) : null;
    if (!t) return;
    const act = button.getAttribute('data-act');
    if (act === 'start') {
      startTimer(t, Date.now());
      toolMemory[t.id] = { endsAt: t.endsAt, sec: Math.floor(t.durationMs / 1000) };
    } else if (act === 'stop') {
      idleTimer(t);
      delete toolMemory[t.id];
    } else {
      return;
    }
    saveTools();
    tickTools();
    paintTools(currentRegions());
  });
}
