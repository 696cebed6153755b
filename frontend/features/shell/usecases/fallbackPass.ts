import type { LiveEffectsContext, LiveEffectsTable } from "../../../core/live";
import type { NotificationRecord } from "../../../core/jobs";

export interface FallbackPassDeps {
  feed: { sync(): Promise<NotificationRecord[]> };
  table: LiveEffectsTable;
  context: LiveEffectsContext;
  /** False once the signed-in effects ended; records still arriving are then left alone. */
  isActive: () => boolean;
}

/**
 * One polling pass while live events cannot be relied on: the feed's new job states are
 * handled one at a time, oldest first, each by its type's handler, then every poller runs.
 * Nothing here rejects: each failure is logged and the pass goes on.
 */
export async function runFallbackPass({ feed, table, context, isActive }: FallbackPassDeps) {
  try {
    const records = await feed.sync();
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
  } catch (error) {
    console.error("[notifications] fallback polling failed", error);
  }
  for (const poll of table.pollers) {
    try {
      await poll();
    } catch (error) {
      console.error("[notifications] fallback poller failed", error);
    }
  }
}
