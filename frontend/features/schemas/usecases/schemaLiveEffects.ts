import {
  JobStatus,
  NotificationType,
  isFinalStatus,
  type NotificationRecord,
} from "../../../core/jobs";
import {
  isPayloadObject,
  objectOf,
  showGenericNotice,
  textOf,
  type LiveEffectsContext,
  type LiveEffectsExtension,
  type PayloadObject,
} from "../../../core/live";
import type { Notices } from "../../../core/notices";
import { appStore, type AppStore } from "../../../core/state";
import { proposalStatusAtom, proposalStreamAtom } from "../state/designerAtoms";
import type { ExcelTemplateRecord, TemplateStatus } from "../domain/schemaModel";
import type { CompleteExcelTemplateExecutor } from "./templates/CompleteExcelTemplateExecutor";
import { consoleLogger, type Logger } from "../../../core/logging";
import type { ResumePendingTemplatesExecutor } from "./templates/ResumePendingTemplatesExecutor";
import type { TemplateCompletionRegistry } from "./templates/TemplateCompletionRegistry";
import { isRunningStatus } from "./templates/templatePorts";

/** The parts of the executor registry the schema handlers use. */
export interface SchemaLiveExecutors {
  acceptSchemaProposal(proposal: unknown, fixes: string[]): unknown;
  failSchemaProposal(message: string): unknown;
  completeExcelTemplateExecutor: Pick<CompleteExcelTemplateExecutor, "execute">;
  templateCompletionRegistry: Pick<TemplateCompletionRegistry, "isTracked">;
  resumePendingTemplatesExecutor: Pick<ResumePendingTemplatesExecutor, "execute">;
}

export interface SchemaLiveOptions {
  /** Where the streamed explanation and the proposal's state live; the page's store. */
  store?: AppStore;
  logger?: Logger;
}

/**
 * The notice for a template result nobody is waiting for (its screen is gone, or the
 * template was requested in an earlier visit). A result still running says nothing.
 */
export function showTemplateNotice(record: ExcelTemplateRecord | null, notices: Notices): void {
  if (record?.status === "downloaded") {
    notices.success({
      title: "Plantilla descargada",
      description: record.filePath || record.fileName,
    });
  } else if (record?.status === "failed") {
    notices.error({
      title: "No se pudo generar la plantilla",
      description: record.message || record.fileName,
    });
  }
}

function fixesOf(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((fix): fix is string => typeof fix === "string") : [];
}

// The event's template status, read field by field. A status without its own word takes
// the event's, which says the same of the same job.
function templateStatusOf(data: PayloadObject, eventStatus: string): TemplateStatus {
  const status: TemplateStatus = {
    id: textOf(data.id) ?? "",
    status: textOf(data.status) ?? eventStatus,
  };
  for (const key of [
    "message",
    "downloadUrl",
    "fileUrl",
    "fileKey",
    "fileName",
    "definitionHash",
  ] as const) {
    const value = textOf(data[key]);
    if (value !== undefined) {
      status[key] = value;
    }
  }
  return status;
}

/**
 * Schema design's part of the live-effects table. The shell's handlers of the same events
 * already record the job states as seen and refresh the feed; these add what the states
 * mean here: the assistant's streamed proposal, and finished templates downloaded into the
 * folder chosen when they were requested.
 */
export function schemaLiveEffects(
  executors: SchemaLiveExecutors,
  options: SchemaLiveOptions = {},
): LiveEffectsExtension {
  const { store = appStore, logger = consoleLogger } = options;

  const resumeTemplates = async (notices: Notices) => {
    const results = await executors.resumePendingTemplatesExecutor.execute();
    for (const record of results) {
      showTemplateNotice(record, notices);
    }
    return results;
  };

  const proposalEvent = (payload: unknown) => {
    const event = objectOf(payload);
    const status = textOf(event.Status);
    const delta = textOf(event.Delta) ?? "";
    if (status === JobStatus.PROCESSING && delta !== "") {
      store.set(proposalStreamAtom, (text) => text + delta);
      return;
    }
    if (status === JobStatus.COMPLETED && event.Data !== undefined && event.Data !== null) {
      executors.acceptSchemaProposal(event.Data, fixesOf(event.Fixes));
    } else if (status === JobStatus.FAILED) {
      executors.failSchemaProposal(textOf(event.Message) ?? "");
    }
  };

  const templateEvent = async (payload: unknown, context: LiveEffectsContext) => {
    const event = objectOf(payload);
    const status = textOf(event.Status) ?? "";
    if (!isPayloadObject(event.Data) || isRunningStatus(status)) {
      return;
    }
    const templateStatus = templateStatusOf(event.Data, status);
    if (templateStatus.id === "") {
      return;
    }
    // Asked before completing: the completion settles the waiter, after which nobody
    // would seem to be waiting and the result would be announced twice.
    const tracked = executors.templateCompletionRegistry.isTracked(templateStatus.id);
    try {
      const result = await executors.completeExcelTemplateExecutor.execute(
        templateStatus,
        textOf(event.Message),
      );
      if (!tracked) {
        showTemplateNotice(result, context.notices);
      }
    } catch (error) {
      logger.warn("[loader-template] could not complete template", error);
    }
  };

  const templateRecord = async (record: NotificationRecord, context: LiveEffectsContext) => {
    if (!isFinalStatus(record.status)) {
      return;
    }
    // The feed says a template ended; the local records say which ones were ours.
    const results = await resumeTemplates(context.notices);
    if (results.length === 0) {
      showGenericNotice(record, context.notices);
    }
  };

  // The user's own running proposal is finished from its record as it would have been from
  // the event; someone else's finished proposal is only news.
  const proposalRecord = (record: NotificationRecord, context: LiveEffectsContext) => {
    const userId = context.currentUserId();
    const own = userId !== null && String(userId) === record.actorUserId;
    if (own && store.get(proposalStatusAtom) === "processing") {
      const proposal = record.payload.schema;
      if (record.status === JobStatus.COMPLETED && proposal !== undefined && proposal !== null) {
        executors.acceptSchemaProposal(proposal, fixesOf(record.payload.fixes));
      } else if (record.status === JobStatus.FAILED) {
        executors.failSchemaProposal(record.message ?? "");
      }
    } else if (!own && isFinalStatus(record.status)) {
      showGenericNotice(record, context.notices);
    }
  };

  return {
    events: {
      "schema-proposal": proposalEvent,
      "loader-template": templateEvent,
    },
    records: {
      [NotificationType.LOADER_TEMPLATE]: templateRecord,
      [NotificationType.SCHEMA_PROPOSAL]: proposalRecord,
    },
    onSignedIn: [
      async (context) => {
        try {
          await resumeTemplates(context.notices);
        } catch (error) {
          logger.warn("[loader-template] could not resume pending templates", error);
        }
      },
    ],
  };
}
