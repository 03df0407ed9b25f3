// The header pill that tells at a glance whether the HUD is on.
import { byId } from '../shared/dom.js';

export function paintHudPill(prefs) {
  const pill = byId('hudState');
  if (!pill) return;
  pill.textContent = !prefs.enabled ? 'HUD OFF' : prefs.compact ? 'HUD LITE' : 'HUD ON';
  pill.className = prefs.enabled ? 'pill on' : 'pill off';
}
