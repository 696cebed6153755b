import { createStore } from "jotai";
import { describe, expect, it, vi } from "vitest";
import type { NotificationRecord } from "../../../core/jobs";
import { recordingNotices } from "../../../core/testing/recordingNotices";
import { proposalStatusAtom, proposalStreamAtom } from "../state/designerAtoms";
import type { ExcelTemplateRecord, TemplateStatus } from "../domain/schemaModel";
import { schemaLiveEffects } from "./schemaLiveEffects";
import { TemplateCompletionRegistry } from "./templates/TemplateCompletionRegistry";

function template(fields: Partial<ExcelTemplateRecord>): ExcelTemplateRecord {
  return {
    id: 1,
    templateId: "tpl-1",
    schemaId: 1,
    cloudSchemaId: "cs-1",
    schemaName: "Ventas",
    fileName: "Ventas.xlsx",
    directory: "/home/ana",
    definition: "{}",
    definitionHash: "h1",
    status: "processing",
    createdAt: 1,
    updatedAt: 1,
    ...fields,
  };
}

function setup(completed: ExcelTemplateRecord | null = null, resumed: ExcelTemplateRecord[] = []) {
  const store = createStore();
  const { notices, shown } = recordingNotices();
  const logger = { log: vi.fn(), info: vi.fn(), warn: vi.fn(), error: vi.fn() };
  const registry = new TemplateCompletionRegistry();
  const executors = {
    acceptSchemaProposal: vi.fn(),
    failSchemaProposal: vi.fn(),
    completeExcelTemplateExecutor: {
      execute: vi.fn<
        (status: TemplateStatus, message?: string) => Promise<ExcelTemplateRecord | null>
      >(async () => completed),
    },
    templateCompletionRegistry: registry,
    resumePendingTemplatesExecutor: { execute: vi.fn(async () => resumed) },
  };
  const context = {
    markSeen: vi.fn(),
    refreshFeedSoon: vi.fn(),
    notices,
    currentUserId: (): string | number | null => 7,
  };
  const part = schemaLiveEffects(executors, { store, logger });
  return { store, shown, logger, registry, executors, context, part };
}

describe("the schema-proposal event", () => {
  it("appends streamed pieces to the explanation and nothing else", async () => {
    const { store, executors, context, part } = setup();
    const handle = part.events!["schema-proposal"]!;
    await handle({ Status: "PROCESSING", ProposalID: "p1", Delta: "Te propongo " }, context);
    await handle({ Status: "PROCESSING", ProposalID: "p1", Delta: "tres tablas." }, context);
    expect(store.get(proposalStreamAtom)).toBe("Te propongo tres tablas.");
    expect(executors.acceptSchemaProposal).not.toHaveBeenCalled();
    expect(executors.failSchemaProposal).not.toHaveBeenCalled();
  });

  const schema = { tables: [{ name: "clientes", columns: [] }], relations: [] };
  it.each([
    [
      "COMPLETED with fixes",
      { Status: "COMPLETED", Data: schema, Fixes: ["a", 3, "b"] },
      [[schema, ["a", "b"]]],
      [],
    ],
    ["COMPLETED without fixes", { Status: "COMPLETED", Data: schema }, [[schema, []]], []],
    ["COMPLETED without a definition", { Status: "COMPLETED" }, [], []],
    ["FAILED with a message", { Status: "FAILED", Message: "Sin cupo" }, [], [["Sin cupo"]]],
    ["FAILED without a message", { Status: "FAILED" }, [], [[""]]],
    ["PROCESSING without a piece", { Status: "PROCESSING", Delta: "" }, [], []],
  ])("%s", async (_label, payload, accepted, failed) => {
    const { store, executors, context, part } = setup();
    await part.events!["schema-proposal"]!(payload, context);
    expect(executors.acceptSchemaProposal.mock.calls).toEqual(accepted);
    expect(executors.failSchemaProposal.mock.calls).toEqual(failed);
    expect(store.get(proposalStreamAtom)).toBe("");
  });
});

describe("the loader-template event", () => {
  const data = {
    id: "tpl-1",
    status: "COMPLETED",
    downloadUrl: "https://files/x.xlsx",
    fileName: "Ventas.xlsx",
    extra: { ignored: true },
  };

  it.each([
    ["without Data", { Status: "COMPLETED" }],
    ["still PROCESSING", { Status: "PROCESSING", Data: data }],
    ["still PENDING", { Status: "PENDING", Data: data }],
    ["Data without an id", { Status: "COMPLETED", Data: { status: "COMPLETED" } }],
  ])("does nothing %s", async (_label, payload) => {
    const { executors, context, part, shown } = setup(template({ status: "downloaded" }));
    await part.events!["loader-template"]!(payload, context);
    expect(executors.completeExcelTemplateExecutor.execute).not.toHaveBeenCalled();
    expect(shown).toEqual([]);
  });

  it("completes with the event's status and message", async () => {
    const { executors, context, part } = setup();
    await part.events!["loader-template"]!(
      { Status: "FAILED", Message: "Sin hojas", Data: { id: 9 } },
      context,
    );
    expect(executors.completeExcelTemplateExecutor.execute).toHaveBeenCalledWith(
      { id: "9", status: "FAILED" },
      "Sin hojas",
    );
    await part.events!["loader-template"]!({ Status: "COMPLETED", Data: data }, context);
    expect(executors.completeExcelTemplateExecutor.execute).toHaveBeenLastCalledWith(
      {
        id: "tpl-1",
        status: "COMPLETED",
        downloadUrl: "https://files/x.xlsx",
        fileName: "Ventas.xlsx",
      },
      undefined,
    );
  });

  it.each([
    [
      "downloaded, with its path",
      template({ status: "downloaded", filePath: "/home/ana/Ventas (1).xlsx" }),
      [["success", "Plantilla descargada", "/home/ana/Ventas (1).xlsx"]],
    ],
    [
      "downloaded, no path",
      template({ status: "downloaded" }),
      [["success", "Plantilla descargada", "Ventas.xlsx"]],
    ],
    [
      "failed, with its text",
      template({ status: "failed", message: "Sin hojas" }),
      [["error", "No se pudo generar la plantilla", "Sin hojas"]],
    ],
    [
      "failed, no text",
      template({ status: "failed" }),
      [["error", "No se pudo generar la plantilla", "Ventas.xlsx"]],
    ],
    ["still processing", template({}), []],
    ["no local record", null, []],
  ])("announces an untracked result: %s", async (_label, result, notices) => {
    const { context, part, shown } = setup(result);
    await part.events!["loader-template"]!({ Status: "COMPLETED", Data: data }, context);
    expect(shown).toEqual(notices);
  });

  it("leaves a result someone waits for to them: one notice, not two", async () => {
    const downloaded = template({ status: "downloaded", filePath: "/home/ana/Ventas.xlsx" });
    const { registry, executors, context, part, shown } = setup(downloaded);
    const waiting = registry.wait("tpl-1");
    // The completion settles the waiter, as the real one does, before the handler looks again.
    executors.completeExcelTemplateExecutor.execute.mockImplementationOnce(async () => {
      registry.resolve("tpl-1", downloaded);
      return downloaded;
    });
    await part.events!["loader-template"]!({ Status: "COMPLETED", Data: data }, context);
    await expect(waiting).resolves.toBe(downloaded);
    expect(shown).toEqual([]);
  });

  it("logs a completion that fails", async () => {
    const { executors, logger, context, part, shown } = setup();
    const cause = new Error("disco lleno");
    executors.completeExcelTemplateExecutor.execute.mockRejectedValueOnce(cause);
    await part.events!["loader-template"]!({ Status: "COMPLETED", Data: data }, context);
    expect(logger.warn).toHaveBeenCalledWith(
      "[loader-template] could not complete template",
      cause,
    );
    expect(shown).toEqual([]);
  });
});

function record(fields: Partial<NotificationRecord>): NotificationRecord {
  return {
    id: "n1",
    type: "loader_template",
    status: "COMPLETED",
    title: "Plantilla lista",
    message: "Ventas.xlsx",
    scope: "user",
    readState: "unread",
    resourceId: "tpl-1",
    actorUserId: "7",
    payload: {},
    updatedAt: "2030-01-01T00:00:00Z",
    ...fields,
  };
}

describe("loader_template feed records", () => {
  it.each([
    ["a running job: nothing", "PROCESSING", [template({ status: "downloaded" })], 0, []],
    [
      "a finished job with local results: their notices",
      "COMPLETED",
      [
        template({ status: "downloaded", filePath: "/a.xlsx" }),
        template({ status: "failed", message: "x" }),
      ],
      1,
      [
        ["success", "Plantilla descargada", "/a.xlsx"],
        ["error", "No se pudo generar la plantilla", "x"],
      ],
    ],
    [
      "a finished job that was not ours: the record's texts",
      "FAILED",
      [],
      1,
      [["error", "Plantilla lista", "Ventas.xlsx"]],
    ],
  ])("%s", async (_label, status, resumed, resumes, notices) => {
    const { executors, context, part, shown } = setup(null, resumed);
    await part.records!.loader_template!(record({ status }), context);
    expect(executors.resumePendingTemplatesExecutor.execute).toHaveBeenCalledTimes(resumes);
    expect(shown).toEqual(notices);
  });
});

describe("schema_proposal feed records", () => {
  const schema = { tables: [], relations: [] };
  it.each([
    [
      "own, waiting, COMPLETED",
      "7",
      "processing",
      { status: "COMPLETED", payload: { schema, fixes: ["f"] } },
      [[schema, ["f"]]],
      [],
      [],
    ],
    [
      "own, waiting, COMPLETED without a schema",
      "7",
      "processing",
      { status: "COMPLETED" },
      [],
      [],
      [],
    ],
    [
      "own, waiting, FAILED",
      "7",
      "processing",
      { status: "FAILED", message: "Cupo agotado" },
      [],
      [["Cupo agotado"]],
      [],
    ],
    ["own, not waiting", "7", "idle", { status: "COMPLETED", payload: { schema } }, [], [], []],
    [
      "someone else's, final",
      "8",
      "processing",
      { status: "FAILED", title: "Propuesta", message: "m" },
      [],
      [],
      [["error", "Propuesta", "m"]],
    ],
    ["someone else's, running", "8", "idle", { status: "PROCESSING" }, [], [], []],
  ])("%s", async (_label, actor, proposalStatus, fields, accepted, failed, notices) => {
    const { store, executors, context, part, shown } = setup();
    store.set(proposalStatusAtom, proposalStatus as "processing" | "idle");
    await part.records!.schema_proposal!(
      record({ type: "schema_proposal", actorUserId: actor, ...fields }),
      context,
    );
    expect(executors.acceptSchemaProposal.mock.calls).toEqual(accepted);
    expect(executors.failSchemaProposal.mock.calls).toEqual(failed);
    expect(shown).toEqual(notices);
  });

  it("takes nobody's record as own while the user is unknown", async () => {
    const { store, executors, context, part, shown } = setup();
    store.set(proposalStatusAtom, "processing");
    context.currentUserId = () => null;
    await part.records!.schema_proposal!(
      record({ type: "schema_proposal", status: "COMPLETED", payload: { schema } }),
      context,
    );
    expect(executors.acceptSchemaProposal).not.toHaveBeenCalled();
    expect(shown.map((notice) => notice[1])).toEqual(["Plantilla lista"]);
  });
});

describe("at sign-in", () => {
  it("resumes pending templates and announces each result", async () => {
    const { context, part, shown } = setup(null, [
      template({ status: "downloaded", filePath: "/b.xlsx" }),
    ]);
    await part.onSignedIn![0]!(context);
    expect(shown).toEqual([["success", "Plantilla descargada", "/b.xlsx"]]);
  });

  it("logs a resume that fails", async () => {
    const { executors, logger, context, part } = setup();
    const cause = new Error("db");
    executors.resumePendingTemplatesExecutor.execute.mockRejectedValueOnce(cause);
    await part.onSignedIn![0]!(context);
    expect(logger.warn).toHaveBeenCalledWith(
      "[loader-template] could not resume pending templates",
      cause,
    );
  });
});
