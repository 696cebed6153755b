import { describe, expect, it } from "vitest";
import type { ExcelTemplateRecord } from "../../domain/schemaModel";
import { TemplateCompletionRegistry } from "./TemplateCompletionRegistry";

const record = (templateId: string, status: ExcelTemplateRecord["status"] = "downloaded") =>
  ({ templateId, status }) as ExcelTemplateRecord;

describe("TemplateCompletionRegistry", () => {
  it("settles every waiter of an id with its outcome, and only that id's", async () => {
    const registry = new TemplateCompletionRegistry();
    const first = registry.wait("t1");
    const second = registry.wait("t1");
    const other = registry.wait("t2");
    expect([registry.isTracked("t1"), registry.isSettled("t1")]).toEqual([true, false]);

    registry.resolve("t1", record("t1"));

    await expect(first).resolves.toEqual(record("t1"));
    await expect(second).resolves.toEqual(record("t1"));
    expect([registry.isTracked("t1"), registry.isSettled("t1")]).toEqual([false, true]);
    expect([registry.isTracked("t2"), registry.isSettled("t2")]).toEqual([true, false]);
    registry.reject("t2", new Error("no"));
    await expect(other).rejects.toThrow("no");
  });

  it("hands an outcome settled before the wait to a later waiter, without tracking it", async () => {
    const registry = new TemplateCompletionRegistry();
    registry.reject("t1", new Error("tarde"));
    const late = registry.wait("t1");
    expect(registry.isTracked("t1")).toBe(false);
    await expect(late).rejects.toThrow("tarde");
  });

  it("lets a later outcome replace an earlier one", async () => {
    const registry = new TemplateCompletionRegistry();
    registry.reject("t1", new Error("fallo"));
    registry.resolve("t1", record("t1"));
    await expect(registry.wait("t1")).resolves.toEqual(record("t1"));
  });

  it("knows nothing of an id nobody waited for or settled", () => {
    const registry = new TemplateCompletionRegistry();
    expect([registry.isTracked("x"), registry.isSettled("x")]).toEqual([false, false]);
  });
});
