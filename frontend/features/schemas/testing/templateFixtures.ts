import { afterEach, vi } from "vitest";
import { ExcelTemplateRepository } from "../localDb/ExcelTemplateRepository";
import { NodeSchemaRepository } from "../localDb/NodeSchemaRepository";
import type { SarnovaDb } from "../localDb/sarnovaDb";
import type { ExcelTemplateRecord, TemplateStatus } from "../domain/schemaModel";
import { memorySarnovaDb } from "./memoryDb";
import type { DownloadFileResult } from "../../../core/host";

// Shared by the template use-case tests: the real repositories over a fresh in-memory
// database, and fakes of the host's downloads and of the backend's template calls.

const opened: SarnovaDb[] = [];

afterEach(() => {
  for (const db of opened.splice(0)) {
    db.close();
  }
});

export function repositories() {
  const db = memorySarnovaDb();
  opened.push(db);
  return { schemas: new NodeSchemaRepository(db), templates: new ExcelTemplateRepository(db) };
}

export function templateRecord(fields: Partial<ExcelTemplateRecord> = {}): ExcelTemplateRecord {
  return {
    templateId: "tpl-1",
    schemaId: 1,
    cloudSchemaId: "cs-1",
    schemaName: "Ventas",
    fileName: "Ventas.xlsx",
    directory: "/home/ana/Excel",
    definition: '{"tables":[],"relations":[]}',
    definitionHash: "hash-at-request",
    status: "processing",
    createdAt: 1000,
    updatedAt: 1000,
    ...fields,
  };
}

/** The host's downloads: present or not, writing "<directory>/<name>" unless told to fail. */
export function fakeFiles(available = true) {
  return {
    isAvailable: () => available,
    downloadFile: vi.fn(
      async (_url: string, directory: string, fileName: string): Promise<DownloadFileResult> => ({
        path: `${directory}/${fileName}`,
        bytes: 4096,
      }),
    ),
  };
}

export function completedStatus(fields: Partial<TemplateStatus> = {}): TemplateStatus {
  return {
    id: "tpl-1",
    status: "COMPLETED",
    downloadUrl: "https://files.example/tpl-1?sig=1",
    fileUrl: "https://files.example/tpl-1",
    fileKey: "templates/tpl-1.xlsx",
    fileName: "Ventas_plantilla.xlsx",
    definitionHash: "hash-of-job",
    ...fields,
  };
}

export function recordingLogger() {
  return { log: vi.fn(), info: vi.fn(), warn: vi.fn(), error: vi.fn() };
}
