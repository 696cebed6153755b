import type { ExcelTemplateRecord, TemplateStatus } from "../../domain/schemaModel";
import type { TemplateCompletionRegistry } from "./TemplateCompletionRegistry";
import type { TemplateDownloads, TemplateRecords } from "./templatePorts";

const FAILED_TEXT = "No se pudo generar la plantilla";
const NO_URL_TEXT = "El backend no devolvio la URL del archivo";
const NO_HOST_TEXT = "La descarga automatica solo esta disponible en la app de escritorio";
const DOWNLOAD_FAILED_TEXT = "No se pudo descargar la plantilla";

type Registry = Pick<TemplateCompletionRegistry, "resolve" | "reject">;

/**
 * Turns a reported template status into the local record's outcome: downloads a finished
 * file into the folder chosen at request time, or records why there is none, and tells
 * whoever waits. The live event, the screen's polling and the sign-in resume may report the
 * same template at once; their calls share one run, so the file is downloaded once.
 */
export class CompleteExcelTemplateExecutor {
  private readonly running = new Map<string, Promise<ExcelTemplateRecord | null>>();

  constructor(
    private readonly templates: Pick<TemplateRecords, "save" | "getByTemplateId">,
    private readonly files: TemplateDownloads,
    private readonly registry: Registry,
    private readonly now: () => number = Date.now,
  ) {}

  /**
   * The updated record, or null when no local record has this template id (requested from
   * another machine or profile). `message` is the live event's own text, when any.
   */
  execute(status: TemplateStatus, message?: string): Promise<ExcelTemplateRecord | null> {
    const under = this.running.get(status.id);
    if (under !== undefined) {
      return under;
    }
    const run = this.complete(status, message).finally(() => this.running.delete(status.id));
    this.running.set(status.id, run);
    return run;
  }

  private async complete(
    status: TemplateStatus,
    message: string | undefined,
  ): Promise<ExcelTemplateRecord | null> {
    const record = await this.templates.getByTemplateId(status.id);
    if (record === undefined) {
      return null;
    }
    if (record.status === "downloaded") {
      this.registry.resolve(status.id, record);
      return record;
    }
    if (status.status === "FAILED") {
      const text = message || status.message || FAILED_TEXT;
      return this.fail(record, status, text, false);
    }
    if (status.status !== "COMPLETED") {
      // Still running, or retrying after a fault of its own: the record waits.
      return record;
    }
    try {
      const downloaded = await this.download(record, status);
      await this.templates.save(downloaded);
      this.registry.resolve(status.id, downloaded);
      return downloaded;
    } catch (error) {
      const text = (error instanceof Error && error.message) || DOWNLOAD_FAILED_TEXT;
      return this.fail(record, status, text, true);
    }
  }

  private async download(
    record: ExcelTemplateRecord,
    status: TemplateStatus,
  ): Promise<ExcelTemplateRecord> {
    const url = status.downloadUrl || status.fileUrl;
    if (!url) {
      throw new Error(NO_URL_TEXT);
    }
    if (!this.files.isAvailable()) {
      throw new Error(NO_HOST_TEXT);
    }
    // The host cleans the name and picks a free path; the record keeps the one it wrote.
    const written = await this.files.downloadFile(
      url,
      record.directory,
      status.fileName || record.fileName,
    );
    const at = this.now();
    return withoutAbsent({
      ...record,
      message: undefined,
      status: "downloaded",
      filePath: written.path,
      fileUrl: status.fileUrl,
      fileKey: status.fileKey,
      definitionHash: status.definitionHash || record.definitionHash,
      downloadedAt: at,
      updatedAt: at,
    });
  }

  private async fail(
    record: ExcelTemplateRecord,
    status: TemplateStatus,
    text: string,
    withFile: boolean,
  ): Promise<ExcelTemplateRecord> {
    const failed = withoutAbsent({
      ...record,
      status: "failed",
      message: text,
      ...(withFile ? { fileUrl: status.fileUrl, fileKey: status.fileKey } : {}),
      updatedAt: this.now(),
    });
    await this.templates.save(failed);
    this.registry.reject(status.id, new Error(text));
    return failed;
  }
}

// A field the status does not carry is left out of the stored record, not stored as
// undefined, so a record reads back exactly as it was written.
function withoutAbsent(record: ExcelTemplateRecord): ExcelTemplateRecord {
  return Object.fromEntries(
    Object.entries(record).filter(([, value]) => value !== undefined),
  ) as unknown as ExcelTemplateRecord;
}
