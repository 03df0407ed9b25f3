// The HUD's apply function: a whole or partial status, each part handed to the part of
// the page that shows it.
import { setAfkUi } from './afk.js';
import { setCraftYield } from './crafting.js';
import { frameElement, isCompact, isFrameOn, setCompact, setFrameOpacity, setInteractive, setModules, showFrame } from './frame.js';
import { applyMox } from './moxView.js';
import { applyMoxReply } from './moxReply.js';
import { markHudReady } from './native.js';
import { paintVisible } from './view.js';

export function applyOpsHud(status) {
  if (!frameElement()) return;
  const s = status && typeof status === 'object' ? status : {};

  if (typeof s.visible === 'boolean') showFrame(s.visible);
  if (s.opacity !== undefined && s.opacity !== null) setFrameOpacity(s.opacity);
  if (s.modules) setModules(s.modules);
  if (typeof s.compact === 'boolean') setCompact(s.compact);
  if (typeof s.interactive === 'boolean') {
    setInteractive(s.interactive);
  } else if (typeof s.visible === 'boolean' && isFrameOn() && !isCompact()) {
    // A whole status without a lock state: the native side then lets the HUD take
    // clicks, so the page shows it unlocked. Partial statuses (trading view, AFK)
    // leave the lock as it is, since they say nothing about the window.
    setInteractive(true);
  }
  if (s.mox !== undefined) applyMox(s.mox);
  if (s.moxReply !== undefined) applyMoxReply(s.moxReply);
  if (typeof s.afk === 'boolean') setAfkUi(s.afk);
  if (s.yieldPct !== undefined) setCraftYield(s.yieldPct);

  paintVisible();
  markHudReady(isFrameOn());
}
