// The real-world clock of the header and of the Lite strip.
import { utcClockText } from './clock.js';
import { $, setTextIfChanged } from './display.js';

export function paintUtcClocks(regions) {
  if (!regions.header && !regions.lite) return;
  const text = utcClockText();
  if (regions.header) setTextIfChanged($('headerUtcClock'), text);
  if (regions.lite) setTextIfChanged($('liteUtcClock'), text);
}
