// Catalogue rows, tracked cards and material cards come from files and other windows:
// these read a field as the type it must have, or as nothing.

export function isRecord(value) {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export function textOf(value) {
  return typeof value === 'string' ? value : '';
}

export function listOf(value) {
  return Array.isArray(value) ? value : [];
}
