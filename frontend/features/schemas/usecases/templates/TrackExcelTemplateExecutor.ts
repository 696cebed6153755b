import type { ExcelTemplateRecord } from "../../domain/schemaModel";
import type { CompleteExcelTemplateExecutor } from "./CompleteExcelTemplateExecutor";
import { consoleLogger, type Logger } from "../../../../core/logging";
import type { TemplateCompletionRegistry } from "./TemplateCompletionRegistry";
import { isRunningStatus, statusOf, type TemplateApi } from "./templatePorts";

export const TRACK_FIRST_CHECK_MS = 15_000;
export const TRACK_INTERVAL_MS = 4_000;
export const TRACK_DEADLINE_MS = 180_000;
export const STILL_RUNNING_TEXT = "La plantilla sigue en proceso. Te avisaremos cuando este lista.";

/** The timer the polling is scheduled with; tests drive it with fake timers. */
export interface TrackTimers {
  setTimeout(run: () => void, ms: number): unknown;
}

const globalTimers: TrackTimers = { setTimeout: (run, ms) => globalThis.setTimeout(run, ms) };

/**
 * Waits for one requested template on behalf of the screen that asked for it. The live
 * event usually brings the result; polling covers a stream that is down. A template takes
 * seconds at best, so the first check waits; each next one is scheduled only after the
 * previous finished, so slow answers never pile up. After the deadline the waiter is told
 * the job is still running: the record stays "processing" and is completed later by the
 * live event or at the next sign-in.
 */
export class TrackExcelTemplateExecutor {
  constructor(
    private readonly api: Pick<TemplateApi, "getTemplate">,
    private readonly completion: Pick<CompleteExcelTemplateExecutor, "execute">,
    private readonly registry: TemplateCompletionRegistry,
    private readonly logger: Logger = consoleLogger,
    private readonly timers: TrackTimers = globalTimers,
    private readonly now: () => number = Date.now,
  ) {}

  /** Settles with the downloaded record, or rejects with the failure's text. */
  execute(templateId: string): Promise<ExcelTemplateRecord> {
    const outcome = this.registry.wait(templateId);
    const deadline = this.now() + TRACK_DEADLINE_MS;
    const check = async () => {
      await this.checkOnce(templateId);
      if (this.registry.isSettled(templateId)) {
        return;
      }
      if (this.now() >= deadline) {
        this.registry.reject(templateId, new Error(STILL_RUNNING_TEXT));
        return;
      }
      this.timers.setTimeout(() => void check(), TRACK_INTERVAL_MS);
    };
    this.timers.setTimeout(() => void check(), TRACK_FIRST_CHECK_MS);
    return outcome;
  }

  private async checkOnce(templateId: string): Promise<void> {
    // Settled meanwhile, by the live event for example: nothing left to ask.
    if (this.registry.isSettled(templateId)) {
      return;
    }
    try {
      const status = await this.api.getTemplate(templateId);
      if (!isRunningStatus(status.status)) {
        await this.completion.execute(statusOf(templateId, status));
      }
    } catch (error) {
      this.logger.warn("[excel-template] polling failed", error);
    }
  }
}
