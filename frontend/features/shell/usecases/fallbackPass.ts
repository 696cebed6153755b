import type { LiveEffectsContext, LiveEffectsTable } from "../../../core/live";
import type { NotificationRecord } from "../../../core/jobs";

export interface FeedRecordsDeps {
  table: LiveEffectsTable;
  context: LiveEffectsContext;
  /** False once the signed-in effects ended; records still arriving are then left alone. */
  isActive: () => boolean;
}

export interface FallbackPassDeps extends FeedRecordsDeps {
  feed: { sync(): Promise<NotificationRecord[]> };
}

/**
 * Acts on job states first seen through the feed, one record at a time, oldest first, each
 * by its type's handler. A sync marks what it returns as seen, so whoever syncs hands the
 * records here: a record dropped instead would be an outcome nobody ever acts on. Nothing
 * here rejects: a failing handler is logged and the next record is still handled.
 */
export async function handleFeedRecords(
  records: readonly NotificationRecord[],
  { table, context, isActive }: FeedRecordsDeps,
): Promise<void> {
  for (const record of records) {
    const handle = Object.hasOwn(table.records, record.type)
      ? table.records[record.type]
      : undefined;
    if (handle === undefined || !isActive()) {
      continue;
    }
    try {
      await handle(record, context);
    } catch (error) {
      console.error("[notifications] could not handle", record.type, error);
    }
  }
}

/**
 * One polling pass while live events cannot be relied on: the feed's new job states are
 * handled, then every poller runs. Nothing here rejects: each failure is logged and the
 * pass goes on.
 */
export async function runFallbackPass({ feed, ...deps }: FallbackPassDeps) {
  try {
    await handleFeedRecords(await feed.sync(), deps);
  } catch (error) {
    console.error("[notifications] fallback polling failed", error);
  }
  for (const poll of deps.table.pollers) {
    try {
      await poll();
    } catch (error) {
      console.error("[notifications] fallback poller failed", error);
    }
  }
}
