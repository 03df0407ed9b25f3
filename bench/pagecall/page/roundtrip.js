// The timed loop that both sides of the round-trip measure run in their page: each
// sample is one batch of calls made one after the other, timed with
// performance.now() and divided by the batch, so that the timer's coarse steps
// weigh little. Warm-up calls come first, once the page has loaded and settled.
// The address's query gives the counts: warmup, samples, batch, settle (ms).
window.timeRoundTrips = function (call, report) {
  'use strict';
  const query = new URLSearchParams(location.search);
  const count = (name, fallback) => {
    const n = Number.parseInt(query.get(name) || '', 10);
    return Number.isFinite(n) && n >= 0 ? n : fallback;
  };
  const warmup = count('warmup', 200);
  const samples = count('samples', 50);
  const batch = Math.max(1, count('batch', 20));
  const settle = count('settle', 300);

  // The smallest step performance.now() shows here, so the reader can judge a sample.
  function timerStep() {
    let step = Infinity;
    for (let i = 0; i < 50; i++) {
      const a = performance.now();
      let b = a;
      while (b === a) b = performance.now();
      step = Math.min(step, b - a);
    }
    return step;
  }

  async function run() {
    for (let i = 0; i < warmup; i++) await call();
    const perCallMs = [];
    for (let s = 0; s < samples; s++) {
      const start = performance.now();
      for (let i = 0; i < batch; i++) await call();
      perCallMs.push((performance.now() - start) / batch);
    }
    return { perCallMs, batch, timerStepMs: timerStep() };
  }

  window.addEventListener('load', () => {
    setTimeout(() => {
      run().then(report, (err) => report({ error: String(err && err.message ? err.message : err) }));
    }, settle);
  });
};
