// The names of the native commands, one constant each, so that a page never spells a
// command by hand: a typo is then an undefined import that the build and the tests
// catch, not a call that the native side refuses at run time.
export const OVERLAY_PUBLISH = 'vdr_overlay_publish';
export const OVERLAY_SET_INTERACTIVE = 'vdr_overlay_set_interactive';
export const OVERLAY_SET_TEXT_INPUT = 'vdr_overlay_set_text_input';
export const OVERLAY_SET_COMPACT = 'vdr_overlay_set_compact';
export const MAP_OPEN = 'vdr_map_open';
export const MAP_CLOSE = 'vdr_map_close';
export const LAYOUT_SET = 'vdr_layout_set';
export const LAYOUT_EDITOR_OPEN = 'vdr_layout_editor_open';
export const LAYOUT_EDITOR_CLOSE = 'vdr_layout_editor_close';
export const LAYOUT_SCREEN = 'vdr_layout_screen';
export const UPDATE_INSTALL = 'vdr_update_install';
export const CRAFTING_OPEN = 'vdr_crafting_open';
export const CRAFTING_CLOSE = 'vdr_crafting_close';
export const CRAFTING_NUDGE = 'vdr_crafting_nudge';
export const CRAFTING_GET_POSITION = 'vdr_crafting_get_position';
export const CRAFTING_PLACE_CONFIG = 'vdr_crafting_place_config';
export const CRAFTING_TRACKED_GET = 'vdr_crafting_tracked_get';
export const CRAFTING_TRACKED_SET = 'vdr_crafting_tracked_set';
export const CRAFTING_TRACKED_PERSIST = 'vdr_crafting_tracked_persist';
export const CRAFTING_TRACKED_PUBLISH = 'vdr_crafting_tracked_publish';
export const AFK_BANNER_PUBLISH = 'vdr_afk_banner_publish';
export const MOX_TOAST_PUBLISH = 'vdr_mox_toast_publish';
export const MOX_DEV_ENV_KEYS = 'vdr_mox_dev_env_keys';
export const MOX_GET = 'vdr_mox_get';
export const MOX_POST = 'vdr_mox_post';
export const VERIFY_HUD_READY = 'vdr_verify_hud_ready';
export const SEND_WIPE_VISOR = 'vdr_send_wipe_visor';
export const HANGAR_ZORVEL_CONFIG = 'vdr_hangar_zorvel_config';
