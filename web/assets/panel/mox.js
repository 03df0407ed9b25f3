// The trading-service (MOX) view as the rest of the control panel sees it. The client,
// its poller and its form are not built yet; the entry points below are where they
// plug in. Until the first poll the HUD gets the idle view.

const snapshotListeners = new Set();

function idleSnapshot() {
  return { enabled: false, status: 'off', unread: 0, notifications: [], activeDeals: [], threads: [] };
}

export function currentMoxSnapshot() {
  return idleSnapshot();
}

export function onMoxSnapshot(listener) {
  snapshotListeners.add(listener);
  return () => snapshotListeners.delete(listener);
}

export function refreshMoxForm() {}

export function bindMoxControls() {}

export function startMoxClient() {}

// The start-up subscription: status line, switch and the HUD's copy of the view.
export function showMoxSnapshot(_update) {}

// HUD actions "mox-viewed", "mox-thread-viewed", "mox-clear" and "mox-reply".
export function handleMoxHudAction(_action, _payload) {}
