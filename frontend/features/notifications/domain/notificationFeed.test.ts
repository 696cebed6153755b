import { describe, expect, it } from "vitest";
import { notificationRecord, recordsAMinuteApart } from "../../../core/testing/notificationRecords";
import { mergeRecords, oldestFirst, seenKey, seenKeyOf, sinceFor } from "./notificationFeed";

describe("mergeRecords", () => {
  it("keeps the 50 newest of 60 records, newest first", () => {
    const records = recordsAMinuteApart(60);
    const merged = mergeRecords(records.slice(0, 35), records.slice(35));
    expect(merged).toHaveLength(50);
    expect(merged.map((record) => record.id)).toEqual(
      records
        .slice(10)
        .reverse()
        .map((record) => record.id),
    );
  });

  it("lets an incoming record replace the one with its id and move to its new place", () => {
    const [a, b, c] = recordsAMinuteApart(3) as [never, never, never];
    const renewed = notificationRecord({
      id: "n-0",
      status: "FAILED",
      updatedAt: "2024-05-01T09:00:00.000Z",
    });
    const merged = mergeRecords([a, b, c], [renewed]);
    expect(merged.map((record) => [record.id, record.status])).toEqual([
      ["n-0", "FAILED"],
      ["n-2", "COMPLETED"],
      ["n-1", "COMPLETED"],
    ]);
  });

  it("sorts by the instant, not the text, and puts unreadable dates last", () => {
    const merged = mergeRecords(
      [],
      [
        notificationRecord({ id: "utc", updatedAt: "2024-05-01T10:30:00Z" }),
        notificationRecord({ id: "bogus", updatedAt: "ayer" }),
        // 11:00 in Lima is 16:00 UTC: newest, though its text sorts first.
        notificationRecord({ id: "lima", updatedAt: "2024-05-01T11:00:00-05:00" }),
      ],
    );
    expect(merged.map((record) => record.id)).toEqual(["lima", "utc", "bogus"]);
    expect(oldestFirst(merged).map((record) => record.id)).toEqual(["bogus", "utc", "lima"]);
  });
});

describe("seen keys", () => {
  it("ignore the case of the resource identifier only", () => {
    expect(seenKey("ingestion", "JOB-Ab", "COMPLETED")).toBe("ingestion:job-ab:COMPLETED");
    expect(seenKeyOf(notificationRecord({ type: "ingestion", resourceId: "job-ab" }))).toBe(
      seenKey("ingestion", "JOB-AB", "COMPLETED"),
    );
    expect(seenKey("ingestion", "job", "COMPLETED")).not.toBe(
      seenKey("ingestion", "job", "FAILED"),
    );
    expect(seenKey("ingestion", "job", "FAILED")).not.toBe(
      seenKey("chart_generation", "job", "FAILED"),
    );
  });
});

describe("sinceFor", () => {
  it.each([
    ["a UTC cursor", "2024-05-01T10:00:05.000Z", "2024-05-01T10:00:00.000Z"],
    ["a cursor without milliseconds", "2024-05-01T10:00:05Z", "2024-05-01T10:00:00.000Z"],
    [
      "a cursor with an offset, written in UTC",
      "2024-05-01T05:00:02.500-05:00",
      "2024-05-01T09:59:57.500Z",
    ],
    ["a cursor across midnight", "2024-05-02T00:00:03.000Z", "2024-05-01T23:59:58.000Z"],
    ["a cursor that is no date, unchanged", "opaque-cursor-17", "opaque-cursor-17"],
  ])("moves %s back five seconds", (_label, cursor, since) => {
    expect(sinceFor(cursor)).toBe(since);
  });
});
