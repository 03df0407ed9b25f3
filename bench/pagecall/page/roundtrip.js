// The timed side of the round-trip measure, the same in both pages: the page
// reports that it is ready, then takes one sample each time the measure asks for
// one (window.__roundTripSample, evaluated by its program). A sample is one batch
// of calls made one after the other, timed with performance.now() and divided by
// the batch, so that the timer's coarse steps weigh little; the first sample makes
// the warm-up calls before its batch. The address's query gives warmup and batch.
window.roundTripSide = function (call, report) {
  'use strict';
  const query = new URLSearchParams(location.search);
  const count = (name, fallback) => {
    const n = Number.parseInt(query.get(name) || '', 10);
    return Number.isFinite(n) && n > 0 ? n : fallback;
  };
  const warmup = count('warmup', 200);
  const batch = count('batch', 50);
  let warmed = false;

  // The smallest step performance.now() shows here, so the reader can judge a sample.
  function timerStep() {
    let step = Infinity;
    for (let i = 0; i < 20; i++) {
      const a = performance.now();
      let b = a;
      while (b === a) b = performance.now();
      step = Math.min(step, b - a);
    }
    return step;
  }

  async function sample() {
    if (!warmed) {
      for (let i = 0; i < warmup; i++) await call();
      warmed = true;
    }
    const start = performance.now();
    for (let i = 0; i < batch; i++) await call();
    return { perCallMs: (performance.now() - start) / batch };
  }

  window.__roundTripSample = () =>
    sample().then(report, (err) => report({ error: String(err && err.message ? err.message : err) }));
  window.addEventListener('load', () => report({ ready: true, timerStepMs: timerStep() }));
};
