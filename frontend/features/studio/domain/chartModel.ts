import type { VegaLiteSpec } from "../../../core/charts/chartSpec";
import type { JobStatus } from "../../../core/jobs";

// The chart studio's records, as the backend sends them and as the screens keep them.

export type { VegaLiteSpec };

export interface GeneratedChart {
  title?: string;
  spec: VegaLiteSpec;
  explanation?: string;
}

export interface ChartResult {
  /** The assistant's answer to the request; may be empty. */
  reply: string;
  charts: GeneratedChart[];
}

/** One accepted result, as the studio lists it. */
export interface ChartBlock {
  /** A random 21-character identifier made when the block is added. */
  id: string;
  /** The request this result answers, as the user sent it. */
  question: string;
  data: ChartResult;
}

export type GenerationStatus = "idle" | "pending" | "processing" | "completed" | "failed";

export interface GenerateChartsRequest {
  queryPrompt: string;
  provider?: string;
  model?: string;
}

/** What the backend answers when a generation starts. */
export interface StartChartsAnswer {
  jobId?: string;
  message?: string;
}

export interface ChartJob {
  status: JobStatus | string;
  data?: ChartResult;
  message?: string;
}

export interface ChartProvider {
  id: string;
  name: string;
  provider: string;
  /** Empty when the provider picks its own model (then it is not sent). */
  model: string;
}

export interface SavedChartSummary {
  id: string;
  title: string;
  reply: string;
  chartTypes: string[];
  chartCount: number;
  createdAt: string;
}

export interface SavedChart {
  id: string;
  title: string;
  reply: string;
  charts: GeneratedChart[];
  createdAt: string;
}

export interface SaveChartRequest {
  reply: string;
  charts: GeneratedChart[];
}

export interface AnalysisTopic {
  entity: string;
  displayName: string;
  measures: string[];
  dimensions: string[];
  hasPeriod: boolean;
  examples: string[];
}

export interface AnalysisGuide {
  topics?: AnalysisTopic[];
}

export type SaveStatus = "UNSAVED" | "SAVING" | "SAVED" | "FAILED";

export interface BlockSaveState {
  status: SaveStatus;
  /** Set once the block is saved. */
  savedId?: string;
}
