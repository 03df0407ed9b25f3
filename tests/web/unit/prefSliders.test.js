// The control panel's slider markup, made at build time from the settings field table.
import { readFileSync } from 'node:fs';
import { describe, expect, test } from 'vitest';
import { PREF_FIELDS } from '../../../web/assets/panel/prefFields.js';
import { expandSliders } from '../../../web/vite/prefSliders.js';

describe('slider tags', () => {
  test.each([
    ['opacity', 'Opacity', 'opacityVal', 'rngOpacity', '40', '100', '1', '92'],
    ['scale', 'HUD size', 'scaleVal', 'rngScale', '70', '160', '5', '120'],
    ['craftingTrackedTextSize', 'Mat text size', 'craftTrackedTextSizeVal', 'rngCraftTrackedTextSize', '80', '180', '5', '120'],
    ['refineryCustomPct', 'Custom yield', 'customYieldVal', 'rngCustomYield', '5', '100', '1', '75'],
  ])('%s becomes its labelled range input', (key, text, label, id, min, max, step, value) => {
    expect(expandSliders(`<div><vdr-slider pref="${key}"></vdr-slider></div>`)).toBe(
      `<div><label class="field">\n  <span>${text} <b id="${label}">${value}%</b></span>\n` +
        `  <input id="${id}" type="range" min="${min}" max="${max}" step="${step}" value="${value}" />\n</label></div>`,
    );
  });

  test.each([
    ['a setting without a slider', '<vdr-slider pref="enabled"></vdr-slider>'],
    ['an unknown setting', '<vdr-slider pref="volume"></vdr-slider>'],
    ['a tag of another form', '<vdr-slider pref="opacity" />'],
  ])('%s stops the build', (_name, html) => {
    expect(() => expandSliders(html)).toThrow();
  });

  test('the control panel page has one tag for each slider of the table', () => {
    const page = readFileSync(new URL('../../../web/index.html', import.meta.url), 'utf8');
    const tags = [...page.matchAll(/<vdr-slider pref="(\w+)">/g)].map((m) => m[1]);
    expect(tags.sort()).toEqual(PREF_FIELDS.filter((f) => f.slider).map((f) => f.key).sort());
  });
});
