import type { NotificationRecord } from "../jobs";

/** A feed record with plausible defaults; tests override what they are about. */
export function notificationRecord(
  overrides: Partial<NotificationRecord> = {},
): NotificationRecord {
  return {
    id: "n-1",
    type: "chart_generation",
    status: "COMPLETED",
    title: "Gráfico listo",
    message: "Ventas por región",
    scope: "user",
    readState: "unread",
    resourceId: "job-1",
    actorUserId: "u-1",
    payload: {},
    updatedAt: "2024-05-01T10:00:00.000Z",
    ...overrides,
  };
}

/** `count` records a minute apart, the first the oldest. */
export function recordsAMinuteApart(
  count: number,
  from = Date.parse("2024-05-01T08:00:00.000Z"),
): NotificationRecord[] {
  return Array.from({ length: count }, (_, i) =>
    notificationRecord({
      id: `n-${i}`,
      resourceId: `job-${i}`,
      updatedAt: new Date(from + i * 60_000).toISOString(),
    }),
  );
}
