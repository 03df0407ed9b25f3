// The sourcing cards of the materials ("How to obtain"): looked up by a loose form of
// the material's name, with a stand-in card for names the file does not know.
import { isRecord, listOf, textOf } from './values.js';

const AVAILABILITY = {
  persistent: 'Persistent — available any time',
  event: 'Event only',
  contract: 'Contract / mission only',
};

export function materialKey(name) {
  return textOf(name).trim().toLowerCase().replace(/\s+/g, ' ');
}

// The parsed materials file to a map from material key to a card whose fields are all
// texts; entries without a name are left out.
export function buildMaterialMap(data) {
  const map = new Map();
  for (const entry of listOf(isRecord(data) ? data.materials : undefined)) {
    if (!isRecord(entry)) continue;
    const key = materialKey(entry.name);
    if (!key) continue;
    map.set(key, {
      name: textOf(entry.name),
      where: textOf(entry.where),
      how: textOf(entry.how),
      tools: textOf(entry.tools),
      availability: textOf(entry.availability),
      notes: textOf(entry.notes),
    });
  }
  return map;
}

export function materialCardFor(map, name) {
  const card = map instanceof Map ? map.get(materialKey(name)) : undefined;
  if (card) return card;
  return {
    name: textOf(name).trim() || 'Unknown',
    where: '-',
    how: '-',
    tools: '-',
    availability: 'mixed',
    notes: 'No bundled sourcing card for this name yet.',
  };
}

export function availabilityText(availability) {
  if (typeof availability === 'string' && Object.hasOwn(AVAILABILITY, availability)) return AVAILABILITY[availability];
  return 'Mixed — persistent and contract/event sources';
}
