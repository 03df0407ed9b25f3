// The HUD's AFK button. The control panel owns the AFK state: a click asks it to
// switch and shows the asked-for state at once; the panel's {afk} answer then
// confirms or corrects it. The click works whether the HUD is locked or not.
import { $, setClassFlag, setTextIfChanged } from './display.js';
import { emitUserAction } from './native.js';

let afkOn = false;

export function setAfkUi(on) {
  afkOn = on === true;
  const button = $('btnAfk');
  setTextIfChanged(button, afkOn ? 'AFK ON' : 'AFK');
  setClassFlag(button, 'danger', afkOn);
}

export function toggleAfk() {
  emitUserAction(afkOn ? 'afk-off' : 'afk-on');
  setAfkUi(!afkOn);
}
