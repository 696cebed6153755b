import type { NotificationRecord } from "../../../core/jobs";

/** The feed keeps the newest records only. */
export const FEED_LIMIT = 50;

/** How far back an incremental request reaches before its cursor, to catch late writes. */
export const CURSOR_OVERLAP_MS = 5000;

function timeOf(record: NotificationRecord): number {
  const time = Date.parse(record.updatedAt);
  return Number.isNaN(time) ? Number.NEGATIVE_INFINITY : time;
}

function newestFirst(a: NotificationRecord, b: NotificationRecord): number {
  const [ta, tb] = [timeOf(a), timeOf(b)];
  return ta === tb ? 0 : ta < tb ? 1 : -1;
}

/**
 * The feed after `incoming` arrived: each incoming record replaces the one with its `id`
 * or joins the list, newest `updatedAt` first, at most `FEED_LIMIT` records.
 */
export function mergeRecords(
  current: readonly NotificationRecord[],
  incoming: readonly NotificationRecord[],
): NotificationRecord[] {
  const byId = new Map<string, NotificationRecord>();
  for (const record of current) byId.set(record.id, record);
  for (const record of incoming) byId.set(record.id, record);
  return [...byId.values()].sort(newestFirst).slice(0, FEED_LIMIT);
}

/** Oldest first, the order in which job states are acted on. */
export function oldestFirst(records: readonly NotificationRecord[]): NotificationRecord[] {
  return [...records].sort((a, b) => newestFirst(b, a));
}

/**
 * Identifies one state of one job. Resource identifiers are compared without regard to
 * case, because live events and feed records do not always spell them alike.
 */
export function seenKey(type: string, resourceId: string, status: string): string {
  return `${type}:${resourceId.toLowerCase()}:${status}`;
}

export function seenKeyOf(record: NotificationRecord): string {
  return seenKey(record.type, record.resourceId ?? "", record.status);
}

/**
 * The `since` of an incremental request: the cursor moved back by the overlap, as UTC ISO
 * 8601 with milliseconds. A cursor that is not a date is sent as it is.
 */
export function sinceFor(cursor: string): string {
  const time = Date.parse(cursor);
  return Number.isNaN(time) ? cursor : new Date(time - CURSOR_OVERLAP_MS).toISOString();
}
