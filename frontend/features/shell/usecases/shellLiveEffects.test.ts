import { describe, expect, it, vi } from "vitest";
import { composeLiveEffects } from "../../../core/live";
import { fakeLiveContext } from "../../../core/testing/liveContext";
import { notificationRecord } from "../../../core/testing/notificationRecords";
import { runFallbackPass } from "./fallbackPass";
import { shellLiveEffects } from "./shellLiveEffects";

const table = composeLiveEffects(shellLiveEffects);

describe("generic handling of records first seen through the feed", () => {
  it.each([
    ["ingestion", "COMPLETED", "u-1", ["success"]],
    ["ingestion", "FAILED", "u-1", ["error"]],
    ["ingestion", "NEEDS_REVIEW", "u-1", ["warning"]],
    ["ingestion", "RETRYING", "u-1", []],
    ["ingestion", "PROCESSING", "u-1", []],
    ["chart_generation", "COMPLETED", "u-1", ["success"]],
    ["chart_generation", "FAILED", "u-1", ["error"]],
    ["chart_generation", "PENDING", "u-1", []],
    ["loader_template", "COMPLETED", "u-1", ["success"]],
    ["loader_template", "PROCESSING", "u-1", []],
    // Someone else's proposal is news when it ends; the user's own is the designer's.
    ["schema_proposal", "COMPLETED", "u-2", ["success"]],
    ["schema_proposal", "FAILED", "u-2", ["error"]],
    ["schema_proposal", "PROCESSING", "u-2", []],
    ["schema_proposal", "COMPLETED", "u-1", []],
  ])("%s %s by %s gives %j", async (type, status, actorUserId, states) => {
    const { context, shown } = fakeLiveContext("u-1");
    const record = notificationRecord({ type, status, actorUserId });
    await table.records[type]?.(record, context);
    expect(shown.map(([state]) => state)).toEqual(states);
    for (const [, title, description] of shown) {
      expect([title, description]).toEqual([record.title, record.message]);
    }
  });

  it("counts a proposal as someone else's when no user is signed in, and compares ids as text", async () => {
    const nobody = fakeLiveContext(null);
    await table.records.schema_proposal?.(
      notificationRecord({ type: "schema_proposal", actorUserId: "7" }),
      nobody.context,
    );
    expect(nobody.shown).toHaveLength(1);
    const numeric = fakeLiveContext(7);
    await table.records.schema_proposal?.(
      notificationRecord({ type: "schema_proposal", actorUserId: "7" }),
      numeric.context,
    );
    expect(numeric.shown).toHaveLength(0);
  });
});

describe("generic handling of live events", () => {
  it.each([
    [
      "chart-generation",
      { JobID: "job-9", Status: "COMPLETED", Data: {} },
      ["chart_generation", "job-9", "COMPLETED"],
    ],
    [
      "ingestion.completed",
      { Status: "NEEDS_REVIEW", Data: { ID: 42, UploadID: "up-1" } },
      ["ingestion", "42", "NEEDS_REVIEW"],
    ],
    [
      "schema-proposal",
      { Status: "COMPLETED", ProposalID: "p-1", Delta: "" },
      ["schema_proposal", "p-1", "COMPLETED"],
    ],
    [
      "schema-proposal",
      { Status: "PROCESSING", ProposalID: "p-2" },
      ["schema_proposal", "p-2", "PROCESSING"],
    ],
    [
      "loader-template",
      { Status: "COMPLETED", Data: { id: "t-1", status: "COMPLETED" } },
      ["loader_template", "t-1", "COMPLETED"],
    ],
  ])("%s records its job state as seen and refreshes the feed", (name, payload, seen) => {
    const { context, shown } = fakeLiveContext();
    void shellLiveEffects.events?.[name]?.(payload, context);
    expect(context.markSeen).toHaveBeenCalledWith(...seen);
    expect(context.refreshFeedSoon).toHaveBeenCalledTimes(1);
    expect(shown).toEqual([]);
  });

  it.each([
    [
      "a piece of streamed explanation",
      "schema-proposal",
      { Status: "PROCESSING", Delta: "Añado" },
    ],
    ["a template event without data", "loader-template", { Status: "COMPLETED", Message: "x" }],
  ])("%s leaves the feed alone", (_label, name, payload) => {
    const { context } = fakeLiveContext();
    void shellLiveEffects.events?.[name]?.(payload, context);
    expect(context.markSeen).not.toHaveBeenCalled();
    expect(context.refreshFeedSoon).not.toHaveBeenCalled();
  });
});

describe("composeLiveEffects", () => {
  it("adds a feature's event handler after the shell's and lets it take over a record type", async () => {
    const order: string[] = [];
    const own = vi.fn();
    const poll = vi.fn(async () => {});
    const composed = composeLiveEffects(shellLiveEffects, {
      events: { "ingestion.completed": () => void order.push("feature") },
      records: { ingestion: own },
      pollers: [poll],
    });
    const { context } = fakeLiveContext();
    context.markSeen.mockImplementation(() => void order.push("shell"));
    for (const handle of composed.events["ingestion.completed"] ?? []) {
      await handle({ Status: "COMPLETED", Data: { ID: "j-1" } }, context);
    }
    // The shell's bookkeeping stays: the feed still learns the state the feature handled.
    expect(order).toEqual(["shell", "feature"]);
    expect(context.refreshFeedSoon).toHaveBeenCalledTimes(1);
    expect(composed.records.ingestion).toBe(own);
    expect(composed.records.chart_generation).toBe(table.records.chart_generation);
    expect(composed.events["chart-generation"]).toEqual([
      shellLiveEffects.events?.["chart-generation"],
    ]);
    expect(composed.pollers).toEqual([poll]);
  });

  it("gathers every part's start-up hooks and job pollers in order", () => {
    const [first, second] = [vi.fn(), vi.fn()];
    const [pollerA, pollerB] = [vi.fn(() => () => {}), vi.fn(() => () => {})];
    const composed = composeLiveEffects(
      { onSignedIn: [first], jobPollers: [pollerA] },
      shellLiveEffects,
      { onSignedIn: [second], jobPollers: [pollerB] },
    );
    expect(composed.onSignedIn).toEqual([first, second]);
    expect(composed.jobPollers).toEqual([pollerA, pollerB]);
  });
});

describe("runFallbackPass", () => {
  it("handles new records in order, goes on past a failing one and skips unknown types", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const seen: string[] = [];
    const failing = new Error("boom");
    const passTable = composeLiveEffects({
      records: {
        ingestion: async (record) => {
          seen.push(record.id);
          if (record.id === "a") throw failing;
        },
      },
      pollers: [async () => void seen.push("poll")],
    });
    const records = ["a", "b"].map((id) => notificationRecord({ id, type: "ingestion" }));
    records.splice(1, 0, notificationRecord({ id: "odd", type: "report_export" }));
    await runFallbackPass({
      feed: { sync: async () => records },
      table: passTable,
      context: fakeLiveContext().context,
      isActive: () => true,
    });
    expect(seen).toEqual(["a", "b", "poll"]);
    expect(error).toHaveBeenCalledWith("[notifications] could not handle", "ingestion", failing);
  });

  it("still runs the pollers when the sync fails, and handles nothing once inactive", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const handled = vi.fn();
    const poll = vi.fn(async () => {});
    const passTable = composeLiveEffects({ records: { ingestion: handled }, pollers: [poll] });
    const context = fakeLiveContext().context;
    await runFallbackPass({
      feed: { sync: () => Promise.reject(new Error("offline")) },
      table: passTable,
      context,
      isActive: () => true,
    });
    expect(error).toHaveBeenCalledWith(
      "[notifications] fallback polling failed",
      expect.any(Error),
    );
    expect(poll).toHaveBeenCalledTimes(1);

    await runFallbackPass({
      feed: { sync: async () => [notificationRecord({ type: "ingestion" })] },
      table: passTable,
      context,
      isActive: () => false,
    });
    expect(handled).not.toHaveBeenCalled();
  });
});
