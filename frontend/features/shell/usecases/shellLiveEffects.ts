import { JobStatus, isFinalStatus } from "../../../core/jobs";
import {
  isPayloadObject,
  objectOf,
  showGenericNotice,
  textOf,
  type FeedRecordHandler,
  type LiveEffectsExtension,
  type LiveEventHandler,
} from "../../../core/live";
import { NotificationType } from "../../../core/jobs";

// The handling every job type gets before its feature takes it over (a later part of the
// live-effects table replaces these by name): live events record the job state as seen and
// refresh the bell; records first seen through the feed get the generic notice.

const chartGeneration: LiveEventHandler = (payload, context) => {
  const event = objectOf(payload);
  context.markSeen(NotificationType.CHART_GENERATION, textOf(event.JobID), textOf(event.Status));
  context.refreshFeedSoon();
};

const ingestionCompleted: LiveEventHandler = (payload, context) => {
  const event = objectOf(payload);
  const job = objectOf(event.Data);
  context.markSeen(NotificationType.INGESTION, textOf(job.ID), textOf(event.Status));
  context.refreshFeedSoon();
};

const schemaProposal: LiveEventHandler = (payload, context) => {
  const event = objectOf(payload);
  const status = textOf(event.Status);
  const delta = textOf(event.Delta) ?? "";
  // A piece of streamed explanation is no job state: the feed is not touched.
  if (status === JobStatus.PROCESSING && delta !== "") {
    return;
  }
  context.markSeen(NotificationType.SCHEMA_PROPOSAL, textOf(event.ProposalID), status);
  context.refreshFeedSoon();
};

const loaderTemplate: LiveEventHandler = (payload, context) => {
  const event = objectOf(payload);
  if (!isPayloadObject(event.Data)) {
    return;
  }
  context.markSeen(NotificationType.LOADER_TEMPLATE, textOf(event.Data.id), textOf(event.Status));
  context.refreshFeedSoon();
};

const noticeWhenFinal: FeedRecordHandler = (record, context) => {
  if (isFinalStatus(record.status)) {
    showGenericNotice(record, context.notices);
  }
};

const ingestionRecord: FeedRecordHandler = (record, context) => {
  if (isFinalStatus(record.status) || record.status === JobStatus.NEEDS_REVIEW) {
    showGenericNotice(record, context.notices);
  }
};

// The user's own proposals are answered by the designer that asked for them; someone
// else's finished proposal is news.
const schemaProposalRecord: FeedRecordHandler = (record, context) => {
  const userId = context.currentUserId();
  const own = userId !== null && String(userId) === record.actorUserId;
  if (!own && isFinalStatus(record.status)) {
    showGenericNotice(record, context.notices);
  }
};

export const shellLiveEffects: LiveEffectsExtension = {
  events: {
    "chart-generation": chartGeneration,
    "ingestion.completed": ingestionCompleted,
    "schema-proposal": schemaProposal,
    "loader-template": loaderTemplate,
  },
  records: {
    [NotificationType.INGESTION]: ingestionRecord,
    [NotificationType.LOADER_TEMPLATE]: noticeWhenFinal,
    [NotificationType.CHART_GENERATION]: noticeWhenFinal,
    [NotificationType.SCHEMA_PROPOSAL]: schemaProposalRecord,
  },
};
