import type { ChartBlock } from "../domain/chartModel";
import { ChartCard } from "./ChartCard";
import { SaveBlockButton } from "./SaveBlockButton";

/** Every accepted result, oldest first: the reply, its save control and its charts. */
export function ResultsList({ blocks }: { blocks: readonly ChartBlock[] }) {
  return (
    <div className="flex flex-col gap-6">
      {blocks.map((block) => (
        <section key={block.id} aria-label="Resultado" className="flex flex-col gap-3">
          <div className="flex items-start justify-between gap-4">
            <p className="text-sm text-zinc-400">{block.data.reply}</p>
            <SaveBlockButton block={block} />
          </div>
          <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
            {block.data.charts.map((chart, index) => (
              <ChartCard key={index} chart={chart} size="default" />
            ))}
          </div>
        </section>
      ))}
    </div>
  );
}
