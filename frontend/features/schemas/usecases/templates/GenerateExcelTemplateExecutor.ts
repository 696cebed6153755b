import type { Notices } from "../../../../core/notices";
import type { ExcelTemplateRecord } from "../../domain/schemaModel";
import type { RequestExcelTemplateExecutor } from "./RequestExcelTemplateExecutor";
import type { TrackExcelTemplateExecutor } from "./TrackExcelTemplateExecutor";

const RUNNING = {
  title: "Procesando plantilla",
  description: "Estamos generando tu Excel: una hoja por tabla con formulas y validaciones.",
};

/**
 * What the Excel dialog runs: request the template, then wait for it, under one notice that
 * changes from running to the outcome. A failure of either step ends in the notice, so the
 * dialog only learns whether a file arrived.
 */
export class GenerateExcelTemplateExecutor {
  constructor(
    private readonly request: Pick<RequestExcelTemplateExecutor, "execute">,
    private readonly track: Pick<TrackExcelTemplateExecutor, "execute">,
    private readonly notices: Notices,
  ) {}

  /** The downloaded record, or null when the notice reported a failure. */
  async execute(schemaId: number, directory: string): Promise<ExcelTemplateRecord | null> {
    const work = this.request
      .execute(schemaId, directory)
      .then((record) => this.track.execute(record.templateId));
    try {
      return await this.notices.pending(work, {
        loading: RUNNING,
        success: (record) => ({
          title: "Plantilla descargada",
          description: record.filePath || record.fileName,
        }),
        error: (error) => ({
          title: "No se pudo generar la plantilla",
          description: (error instanceof Error && error.message) || "Intentalo nuevamente",
        }),
      });
    } catch {
      return null;
    }
  }
}
