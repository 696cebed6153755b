import type { VegaLiteSpec } from "../../../core/charts/chartSpec";

// The dashboards' records, as the backend sends them.

export const TemplateReadiness = {
  Ready: "READY",
  Partial: "PARTIAL",
  Unavailable: "UNAVAILABLE",
} as const;
export type TemplateReadiness = (typeof TemplateReadiness)[keyof typeof TemplateReadiness];

export interface DashboardTemplate {
  /** Names the template when an instance is made from it. */
  slug: string;
  /** The template's title, and the name a new dashboard starts with. */
  name: string;
  /** An icon name; the screens map the ones they know to a glyph. */
  icon: string;
  category: string;
  description: string;
}

export interface DashboardSuggestion {
  template: DashboardTemplate;
  status: TemplateReadiness;
  /** What the data model lacks for the template. */
  missing: string[];
  /** The entity of the data model the template was matched to. */
  matchedEntity?: string | null;
}

export interface DashboardInstance {
  id: string;
  name: string;
  templateSlug: string;
  widgets: unknown[];
  /** ISO 8601. */
  createdAt: string;
}

/** One piece of a rendered dashboard: a key figure ("kpi") or a chart (any other type). */
export interface DashboardWidget {
  id: string;
  type: string;
  title: string;
  /** Null or absent for a chart with nothing to draw. */
  spec?: VegaLiteSpec | null;
  value?: number | null;
  /** "currency", "percent", or anything else for a plain number. */
  format?: string;
  /** A change in percent. */
  trend?: number | null;
  trendLabel?: string | null;
  /** Grid columns out of 12. */
  width?: number | null;
  /** In units of 40 pixels. */
  height?: number | null;
}

export interface CreateDashboardInput {
  templateSlug: string;
  name?: string;
}

export interface RenderedDashboard {
  widgets: DashboardWidget[];
}
