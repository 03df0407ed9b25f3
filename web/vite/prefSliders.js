// The control panel's setting sliders are written once, in the settings field table:
// each `<vdr-slider pref="key"></vdr-slider>` of a page becomes that field's labelled
// range input (ids, text, range, step and default value from the table).
import { prefField, sliderAttributes } from '../assets/panel/prefFields.js';

const SLIDER_TAG = /<vdr-slider pref="([A-Za-z]+)"><\/vdr-slider>/g;
const escapeHtml = (text) => String(text).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

export function sliderMarkup(key) {
  const field = prefField(key);
  if (!field || !field.slider) throw new Error(`<vdr-slider pref="${key}">: no setting with a slider has that key`);
  const { id, label, text } = field.slider;
  const { min, max, step, value } = sliderAttributes(field);
  return (
    `<label class="field">\n` +
    `  <span>${escapeHtml(text)} <b id="${escapeHtml(label)}">${value}%</b></span>\n` +
    `  <input id="${escapeHtml(id)}" type="range" min="${min}" max="${max}" step="${step}" value="${value}" />\n` +
    `</label>`
  );
}

export function expandSliders(html) {
  const out = html.replace(SLIDER_TAG, (_tag, key) => sliderMarkup(key));
  if (out.includes('<vdr-slider')) throw new Error('a <vdr-slider> tag is not of the form <vdr-slider pref="key"></vdr-slider>');
  return out;
}

export default function prefSliders() {
  return {
    name: 'vdr-pref-sliders',
    transformIndexHtml: { order: 'pre', handler: expandSliders },
  };
}
