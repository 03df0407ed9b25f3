// What a page changes in a list it draws: the entries (children of the list's element)
// made and removed, and the changes inside the entries it kept, counted by a mutation
// observer from `watchList` on, read and reset by `listChanges`.
export function watchList(t, selector) {
  return t.page.evaluate((sel) => {
    const list = document.querySelector(sel);
    const seen = { added: 0, removed: 0, inside: 0 };
    const count = (records) => {
      for (const r of records) {
        if (r.target === list && r.type === 'childList') {
          seen.added += r.addedNodes.length;
          seen.removed += r.removedNodes.length;
        } else {
          seen.inside += 1;
        }
      }
    };
    const observer = new MutationObserver(count);
    observer.observe(list, { childList: true, subtree: true, attributes: true, characterData: true });
    window.__vdrListChanges = () => {
      count(observer.takeRecords());
      const out = { ...seen };
      Object.assign(seen, { added: 0, removed: 0, inside: 0 });
      return out;
    };
  }, selector);
}

export const listChanges = (t) => t.page.evaluate(() => window.__vdrListChanges());
