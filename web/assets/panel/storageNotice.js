// A start that could not read the stored settings shows the defaults, and what the
// user changes now may be lost with them: the panel says so in one line.
import { storageUnread } from '../api/app.js';
import { showLine } from '../shared/dom.js';

export function showStorageNotice() {
  const reason = storageUnread();
  if (reason) showLine('storageNotice', `Settings could not be read: ${reason}. Changes made now may not be kept.`);
}
