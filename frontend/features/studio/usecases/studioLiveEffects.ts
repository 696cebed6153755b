import { consoleLogger, type Logger } from "../../../core/logging";
import {
  JobStatus,
  NotificationType,
  isFinalStatus,
  type NotificationRecord,
} from "../../../core/jobs";
import {
  objectOf,
  showGenericNotice,
  textOf,
  type JobPoller,
  type LiveEffectsContext,
  type LiveEffectsExtension,
} from "../../../core/live";
import { appStore, type AppStore } from "../../../core/state";
import type { ChartJob } from "../domain/chartModel";
import { chartResultOf } from "../domain/chartResults";
import { currentChartJobAtom } from "../state/studioAtoms";
import type { ChartOutcome, StudioFacade } from "./StudioFacade";

export const CHART_FAILED_FALLBACK = "La generacion de graficos fallo";

/** While live events cannot be relied on, the current chart job is read this often. */
export const CHART_JOB_POLL_MS = 3000;

export interface StudioLiveExecutors {
  studioFacade: Pick<StudioFacade, "getChartJob">;
  chartOutcome: ChartOutcome;
}

export interface StudioLiveOptions {
  /** Where the current chart job is; the page's store. */
  store?: AppStore;
  logger?: Logger;
  pollIntervalMs?: number;
}

/** A job's state as a poll or an event reports it; `data` may have any shape. */
type JobReport = Pick<ChartJob, "status" | "message"> & { data?: unknown };

/**
 * Hands a job's status to the outcome handlers: a result when it completed with one, the
 * reason (or `fallback`) when it failed; a job still running changes nothing.
 */
function takeOutcome(job: JobReport, outcome: ChartOutcome, fallback: string): void {
  if (job.status === JobStatus.COMPLETED) {
    const result = chartResultOf(job.data);
    if (result !== null) {
      outcome.acceptChartResult(result);
    }
  } else if (job.status === JobStatus.FAILED) {
    outcome.failChartResult(job.message || fallback);
  }
}

/**
 * The final job states this part acted on. The feed is told of each (`markSeen`), so that
 * the job's record, when a later sync brings it, is not taken for news: one outcome, one
 * notice. A sync that answered before the outcome was taken still hands the record on;
 * the record handler then finds the state here.
 */
function takenOutcomes() {
  const taken = new Set<string>();
  const key = (jobId: string, status: string) => `${jobId.toLowerCase()}:${status}`;
  return {
    note(context: LiveEffectsContext, jobId: string, status: string): void {
      if (isFinalStatus(status)) {
        taken.add(key(jobId, status));
        context.markSeen(NotificationType.CHART_GENERATION, jobId, status);
      }
    },
    has: (jobId: string, status: string) => taken.has(key(jobId, status)),
  };
}

type TakenOutcomes = ReturnType<typeof takenOutcomes>;

/**
 * Reads the current chart job while the stream is down: at once and then every interval,
 * and once after each reconnect, in case its event was lost meanwhile. It re-plans on every
 * change of the job or of the stream; an answer for an earlier plan is dropped, as the
 * job it speaks of may no longer be the one waited for.
 */
function chartJobPoller(
  executors: StudioLiveExecutors,
  {
    store = appStore,
    logger = consoleLogger,
    pollIntervalMs = CHART_JOB_POLL_MS,
  }: StudioLiveOptions,
  taken: TakenOutcomes,
): JobPoller {
  return (stream, context) => {
    let plan = 0;
    let timer: ReturnType<typeof setInterval> | null = null;

    const poll = async (jobId: string, planned: number) => {
      try {
        const job = await executors.studioFacade.getChartJob(jobId);
        if (planned === plan) {
          taken.note(context, jobId, job.status);
          takeOutcome(job, executors.chartOutcome, CHART_FAILED_FALLBACK);
        }
      } catch (error) {
        logger.error("[chart-generation] polling failed", error);
      }
    };

    const replan = () => {
      plan += 1;
      if (timer !== null) {
        clearInterval(timer);
        timer = null;
      }
      const jobId = store.get(currentChartJobAtom);
      if (jobId === null || jobId === "") {
        return;
      }
      const { down, reconnects } = stream.current();
      const planned = plan;
      if (down) {
        void poll(jobId, planned);
        timer = setInterval(() => void poll(jobId, planned), pollIntervalMs);
      } else if (reconnects > 0) {
        void poll(jobId, planned);
      }
    };

    const unsubscribeJob = store.sub(currentChartJobAtom, replan);
    const unsubscribeStream = stream.subscribe(replan);
    replan();
    return () => {
      unsubscribeJob();
      unsubscribeStream();
      plan += 1;
      if (timer !== null) {
        clearInterval(timer);
      }
    };
  };
}

/**
 * The chart studio's part of the live-effects table. The shell's handler of the same event
 * already records the job state as seen; this one hands the outcome to the generation,
 * whatever job it names: only the first outcome of a generation is taken.
 */
export function studioLiveEffects(
  executors: StudioLiveExecutors,
  options: StudioLiveOptions = {},
): LiveEffectsExtension {
  const store = options.store ?? appStore;
  const { chartOutcome } = executors;
  const taken = takenOutcomes();

  const chartEvent = (payload: unknown) => {
    const event = objectOf(payload);
    takeOutcome(
      { status: textOf(event.Status) ?? "", data: event.Data, message: textOf(event.Message) },
      chartOutcome,
      CHART_FAILED_FALLBACK,
    );
  };

  // A record of the job waited for is read again for its result; any other is news.
  const chartRecord = async (record: NotificationRecord, context: LiveEffectsContext) => {
    if (!isFinalStatus(record.status)) {
      return;
    }
    if (taken.has(record.resourceId, record.status)) {
      return;
    }
    const current = store.get(currentChartJobAtom);
    if (current === null || current === "" || record.resourceId !== current) {
      showGenericNotice(record, context.notices);
      return;
    }
    const job = await executors.studioFacade.getChartJob(current);
    taken.note(context, current, job.status);
    takeOutcome(job, chartOutcome, record.message ?? "");
  };

  return {
    events: { "chart-generation": chartEvent },
    records: { [NotificationType.CHART_GENERATION]: chartRecord },
    jobPollers: [chartJobPoller(executors, { ...options, store }, taken)],
  };
}
