import { render, screen } from "@testing-library/react";
import type { EmbedOptions } from "vega-embed";
import { expressionInterpreter } from "vega-interpreter";
import { describe, expect, it, vi } from "vitest";
import { ChartSpecList } from "./ChartSpecList";

// What each chart element was asked to draw, and with which renderer options.
const drawn: { spec: unknown; options: EmbedOptions }[] = [];
vi.mock("./VegaChart", async (importOriginal) => ({
  ...(await importOriginal<typeof import("./VegaChart")>()),
  VegaChart: ({ spec, options }: { spec: unknown; options: EmbedOptions }) => {
    drawn.push({ spec, options });
    return <div data-testid="vega-chart" />;
  },
}));

const SPECS = [{ mark: "bar" }, { mark: "line" }];

describe("ChartSpecList", () => {
  it.each([
    ["in panels", false, 2],
    ["bare", true, 0],
  ])("lists specifications %s, each under the common title", async (_label, bare, panels) => {
    drawn.length = 0;
    const { container } = render(<ChartSpecList specs={SPECS} title="Ventas" bare={bare} />);
    await screen.findAllByTestId("vega-chart");
    expect(screen.getAllByText("Ventas")).toHaveLength(2);
    expect(container.querySelectorAll(".border.bg-panel")).toHaveLength(panels);
    expect(screen.getAllByRole("button", { name: "Exportar" })).toHaveLength(2);
    expect(drawn.map((chart) => chart.spec)).toEqual(SPECS);
    for (const { options } of drawn) {
      expect(options).toMatchObject({ theme: "dark", config: { background: "#000000" } });
      // The renderer's own menu gives way to "Exportar": its downloads do not work in the
      // host and its editor link would send the data to an outside site.
      expect(options.actions).toBe(false);
      expect(options.ast).toBe(true);
      expect(options.expr).toBe(expressionInterpreter);
    }
  });
});
