import type { ExcelTemplateRecord } from "../../domain/schemaModel";
import type { CompleteExcelTemplateExecutor } from "./CompleteExcelTemplateExecutor";
import { consoleLogger, type Logger } from "../../../../core/logging";
import { isRunningStatus, statusOf, type TemplateApi, type TemplateRecords } from "./templatePorts";

/**
 * Completes the templates a previous visit left waiting (the app was closed, or the
 * screen's tracking gave up before the job ended). One at a time: each may download a
 * file, and a failing one must not keep the others from finishing.
 */
export class ResumePendingTemplatesExecutor {
  constructor(
    private readonly api: Pick<TemplateApi, "getTemplate">,
    private readonly templates: Pick<TemplateRecords, "listByStatus">,
    private readonly completion: Pick<CompleteExcelTemplateExecutor, "execute">,
    private readonly logger: Logger = consoleLogger,
  ) {}

  /** The records this call completed, as they are now. */
  async execute(): Promise<ExcelTemplateRecord[]> {
    const pending = await this.templates.listByStatus("processing");
    const completed: ExcelTemplateRecord[] = [];
    for (const record of pending) {
      try {
        const status = await this.api.getTemplate(record.templateId);
        if (isRunningStatus(status.status)) {
          continue;
        }
        const result = await this.completion.execute(statusOf(record.templateId, status));
        if (result !== null) {
          completed.push(result);
        }
      } catch (error) {
        this.logger.warn("[excel-template] could not resume template", record.templateId, error);
      }
    }
    return completed;
  }
}
