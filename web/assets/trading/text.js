// Text rules of the trading-service client: keys, comparisons, failure texts and the
// status lines.
export const MIN_KEY_LENGTH = 16;
export const TOAST_MAX_UNITS = 220;
// The native side accepts a reply of at most this many UTF-8 bytes.
export const MAX_REPLY_BYTES = 2000;

export const cleanMoxKey = (text) => (typeof text === 'string' ? text.trim().replace(/\s+/g, '') : '');

export const isUsableMoxKey = (text) => cleanMoxKey(text).length >= MIN_KEY_LENGTH;

export const normalizeMoxText = (text) =>
  typeof text === 'string' ? text.trim().toLowerCase().replace(/\s+/g, ' ') : '';

// The first `max` UTF-16 units, one fewer when the cut would split a surrogate pair.
export function cutUnits(text, max) {
  if (text.length <= max) return text;
  const last = text.charCodeAt(max - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? max - 1 : max);
}

export const utf8Length = (text) => new TextEncoder().encode(text).length;

function cleanErrorText(text) {
  let t = text.trim().replace(/^error:/i, '');
  const failed = t.toLowerCase().lastIndexOf('failed:');
  if (failed >= 0) t = t.slice(failed + 'failed:'.length);
  const error = t.toLowerCase().lastIndexOf('error:');
  if (error >= 0) t = t.slice(error + 'error:'.length);
  return t.trim().toLowerCase();
}

function errorText(error) {
  if (typeof error === 'string') return error;
  if (error && typeof error === 'object') {
    if (typeof error.status === 'string' && error.status) return error.status;
    if (typeof error.message === 'string' && error.message) return error.message;
  }
  return '';
}

export function moxErrorReason(error) {
  if (error === undefined || error === null) return 'error';
  return cleanErrorText(errorText(error)) || 'error';
}

export function moxErrorStatus(error) {
  const t = errorText(error).toLowerCase();
  return ['invalid_secret', 'missing_secret', 'user_not_found', 'user_not_allowed'].some((w) => t.includes(w))
    ? 'invalid-key'
    : 'error';
}

const firstMatch = (reason, rules, fallback) => {
  const r = String(reason || '').toLowerCase();
  const hit = rules.find(([words]) => words.some((w) => r.includes(w)));
  return hit ? hit[1] : fallback;
};

const SEND_FAILED = 'Could not send. Try again in a moment.';

export const moxReplyFailText = (reason) =>
  firstMatch(
    reason,
    [
      [['closed'], 'That deal is closed.'],
      [['missing_message'], 'Type a reply first.'],
      [['too_long'], 'That reply is too long for MOX (2,000 bytes at most).'],
      [['not_found', 'missing_id'], 'That chat was not found on MOX.'],
      [['need-key', 'invalid_secret', 'missing_secret', 'invalid-key'], 'Save your MOX Secret key in the control panel.'],
      [
        ['need-app', 'access_denied', 'user_not_allowed', 'invalid bearer', 'invalid-app'],
        'MOX did not allow this send. Save your Secret key again, then retry.',
      ],
    ],
    SEND_FAILED,
  );

const STATUS_LINES = {
  'need-key': ['Save your MOX Secret key to turn alerts on.', 'err'],
  ok: ['Looking for MOX alerts.', 'ok'],
  'invalid-key': ['MOX Secret key was not accepted. Paste the account Secret key.', 'err'],
  error: ['Could not load MOX alerts. Try again in a moment.', 'err'],
};

// [text, "ok" | "err"], or null when the line stays empty.
export function moxStatusLine(snapshot) {
  if (!snapshot || snapshot.enabled !== true) return null;
  return STATUS_LINES[snapshot.status] || null;
}
