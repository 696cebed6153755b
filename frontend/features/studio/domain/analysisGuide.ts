import type { AnalysisGuide, AnalysisTopic } from "./chartModel";

const texts = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((item): item is string => typeof item === "string") : [];

/**
 * The guide's topics, in the answer's order. A missing list reads as no topics, and a
 * topic's missing lists as empty ones, so the panel can count and map them as they come.
 */
export function guideTopicsOf(guide: AnalysisGuide | null | undefined): AnalysisTopic[] {
  const topics: unknown[] = Array.isArray(guide?.topics) ? guide.topics : [];
  return topics
    .filter((topic): topic is Partial<AnalysisTopic> => typeof topic === "object" && topic !== null)
    .map((topic) => ({
      entity: String(topic.entity ?? ""),
      displayName: String(topic.displayName ?? topic.entity ?? ""),
      measures: texts(topic.measures),
      dimensions: texts(topic.dimensions),
      hasPeriod: topic.hasPeriod === true,
      examples: texts(topic.examples),
    }));
}
