import type { ChartProvider, GenerateChartsRequest } from "./chartModel";

/** The AI providers the prompt box offers; the first is chosen at first. */
export const CHART_PROVIDERS: readonly ChartProvider[] = [
  { id: "1", name: "Gemini provider", provider: "gemini", model: "" },
  { id: "2", name: "Claude provider", provider: "claude", model: "claude-3-5-sonnet-20241022" },
];

export const DEFAULT_CHART_PROVIDER: ChartProvider = CHART_PROVIDERS[0]!;

/** The generation request for a prompt sent with a provider; empty fields are left out. */
export function chartRequestFor(prompt: string, provider: ChartProvider): GenerateChartsRequest {
  const request: GenerateChartsRequest = { queryPrompt: prompt };
  if (provider.provider !== "") {
    request.provider = provider.provider;
  }
  if (provider.model !== "") {
    request.model = provider.model;
  }
  return request;
}
