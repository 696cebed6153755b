import { CompactSelect } from "../../../core/controls/CompactSelect";
import type { ChartProvider } from "../domain/chartModel";
import { CHART_PROVIDERS } from "../domain/providers";

/** The AI provider of the next request; the dropdown remembers the last one chosen. */
export function ProviderSelect({ onChange }: { onChange: (provider: ChartProvider) => void }) {
  return <CompactSelect list={CHART_PROVIDERS} onChange={onChange} />;
}
