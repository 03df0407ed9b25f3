// The control panel's overlay settings (`OverlayPrefs`), one row per field in the order
// of the stored record: its key, its kind (how a stored value loads and how a change
// merges, in prefs.js), its default and range, and the form control that shows it.
// The settings form and its slider markup are made from this table.
import { DEFAULT_REFINERY_METHOD, REFINERY_METHODS } from '../shared/refinery.js';

export const ANCHORS = Object.freeze([
  'top-left',
  'top-center',
  'top-right',
  'left-middle',
  'right-middle',
  'lower-left',
  'lower-right',
]);

const PERCENT = [40, 100];
const SIZE = [0.7, 1.6];
const slider = (id, label, text) => ({ id, label, text });

export const PREF_FIELDS = Object.freeze(
  [
    { key: 'enabled', kind: 'flag', default: false, checkbox: 'togEnabled' },
    { key: 'compact', kind: 'flag', default: false, checkbox: 'togCompact' },
    { key: 'interactive', kind: 'flag', default: true, checkbox: 'togInteractive' },
    { key: 'position', kind: 'anchor', default: 'right-middle' },
    { key: 'opacity', kind: 'percent', default: 92, range: PERCENT, slider: slider('rngOpacity', 'opacityVal', 'Opacity') },
    { key: 'scale', kind: 'size', default: 1.2, range: SIZE, otherwise: 1, slider: slider('rngScale', 'scaleVal', 'HUD size') },
    // Switched on whatever was stored when the stored revision is another one.
    { key: 'craftingEnabled', kind: 'flag', default: true, perRevision: true, checkbox: 'togCrafting' },
    { key: 'craftingTrackedEnabled', kind: 'flag', default: true, perRevision: true, checkbox: 'togCraftTracked' },
    { key: 'craftingTrackedPosition', kind: 'anchor', default: 'lower-right' },
    {
      key: 'craftingTrackedOpacity',
      kind: 'percent',
      default: 92,
      range: PERCENT,
      slider: slider('rngCraftTrackedOpacity', 'craftTrackedOpacityVal', 'Tracked opacity'),
    },
    {
      key: 'craftingTrackedScale',
      kind: 'size',
      default: 1,
      range: SIZE,
      otherwise: 1,
      slider: slider('rngCraftTrackedScale', 'craftTrackedScaleVal', 'Tracked size'),
    },
    {
      key: 'craftingTrackedTextColor',
      kind: 'choice',
      default: 'white',
      choices: ['white', 'black', 'green'],
      select: 'selCraftTrackedTextColor',
    },
    {
      key: 'craftingTrackedTextSize',
      kind: 'size',
      default: 1.2,
      range: [0.8, 1.8],
      otherwise: 1.2,
      slider: slider('rngCraftTrackedTextSize', 'craftTrackedTextSizeVal', 'Mat text size'),
    },
    { key: 'craftingWindowCustom', kind: 'flag', default: false },
    { key: 'craftingWindowX', kind: 'pixels', default: 0 },
    { key: 'craftingWindowY', kind: 'pixels', default: 0 },
    { key: 'craftingOpacity', kind: 'percent', default: 92, range: PERCENT, slider: slider('rngCraftOpacity', 'craftOpacityVal', 'Crafting opacity') },
    { key: 'craftingScale', kind: 'size', default: 1, range: SIZE, otherwise: 1, slider: slider('rngCraftScale', 'craftScaleVal', 'Crafting size') },
    { key: 'miniMapEnabled', kind: 'flag', default: false, checkbox: 'togMiniMap' },
    { key: 'miniMapOpacity', kind: 'percent', default: 92, range: PERCENT, slider: slider('rngMiniMapOpacity', 'miniMapOpacityVal', 'Map opacity') },
    { key: 'miniMapScale', kind: 'size', default: 1, range: SIZE, otherwise: 1, slider: slider('rngMiniMapScale', 'miniMapScaleVal', 'Map size') },
    { key: 'afkStyle', kind: 'choice', default: 'banner', choices: ['banner', 'subtle'], select: 'selAfkStyle' },
    {
      key: 'refineryMethod',
      kind: 'choice',
      default: DEFAULT_REFINERY_METHOD,
      choices: REFINERY_METHODS.map((row) => row.id),
      select: 'selRefinery',
    },
    { key: 'refineryCustomPct', kind: 'percent', default: 75, range: [5, 100], slider: slider('rngCustomYield', 'customYieldVal', 'Custom yield') },
  ].map((field) => Object.freeze(field)),
);

// The HUD's module switches inside `modules`: each on unless stored as false. The
// sixth flag, `crafting`, is always `craftingEnabled`.
export const MODULE_FIELDS = Object.freeze(
  [
    { key: 'hangar', checkbox: 'modHangar' },
    { key: 'ruinVault', checkbox: 'modRuinVault' },
    { key: 'czMaps', checkbox: 'modMaps' },
    { key: 'czTools', checkbox: 'modTools' },
    { key: 'guide', checkbox: 'modGuide' },
  ].map((field) => Object.freeze(field)),
);

export const prefField = (key) => PREF_FIELDS.find((f) => f.key === key);

// Sliders show percents: a size factor as its percent rounded, a percent as it is.
export const toSliderValue = (field, value) => (field.kind === 'size' ? Math.round(value * 100) : value);
export const fromSliderValue = (field, value) => (field.kind === 'size' ? value / 100 : value);

export function sliderAttributes(field) {
  return {
    min: toSliderValue(field, field.range[0]),
    max: toSliderValue(field, field.range[1]),
    step: field.kind === 'size' ? 5 : 1,
    value: toSliderValue(field, field.default),
  };
}
