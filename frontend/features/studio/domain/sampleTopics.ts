import type { AnalysisTopic } from "./chartModel";

/** The demo sample's tables carry this mark in their names: "Ventas (muestra)". */
export const SAMPLE_MARK = "(muestra)";

export function isSampleTopic(topic: Pick<AnalysisTopic, "displayName">): boolean {
  return topic.displayName.trim().endsWith(SAMPLE_MARK);
}

/** What the guide says when some of its topics are the sample's; null when none is. */
export function sampleNote(topics: readonly Pick<AnalysisTopic, "displayName">[]): string | null {
  if (!topics.some(isSampleTopic)) {
    return null;
  }
  return topics.every(isSampleTopic)
    ? `Son datos de ejemplo ${SAMPLE_MARK}. Carga tu Excel y tus propias tablas aparecerán aquí, aparte.`
    : `Los temas ${SAMPLE_MARK} son datos de ejemplo; tus tablas se guardan aparte.`;
}
