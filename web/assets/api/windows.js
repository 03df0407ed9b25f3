// The windows by label, one constant each, as the native side names them (each overlay's
// descriptor, the control panel in the application's configuration). A label is also
// the sender that the native layer stamps on every event a window's page emits.
export const MAIN_WINDOW = 'main';
export const OPS_HUD_WINDOW = 'vdr-ops-hud';
export const OPS_MAP_WINDOW = 'vdr-ops-map';
export const OPS_CRAFTING_WINDOW = 'vdr-ops-crafting';
export const OPS_CRAFTING_TRACKED_WINDOW = 'vdr-ops-crafting-tracked';
export const AFK_BANNER_WINDOW = 'vdr-afk-banner';
export const MOX_TOAST_WINDOW = 'vdr-mox-toast';
export const LAYOUT_EDITOR_WINDOW = 'vdr-layout-editor';

// The sender of the native side's own events: no window.
export const NATIVE_SIDE = null;
