import { render, screen } from "@testing-library/react";
import type { EmbedOptions } from "vega-embed";
import { expressionInterpreter } from "vega-interpreter";
import { describe, expect, it, vi } from "vitest";
import { ChartCard } from "./ChartCard";

// What each chart element was asked to draw, and with which renderer options.
const drawn: { spec: unknown; options: EmbedOptions }[] = [];
vi.mock("../../../core/charts/VegaChart", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../../core/charts/VegaChart")>()),
  VegaChart: ({ spec, options }: { spec: unknown; options: EmbedOptions }) => {
    drawn.push({ spec, options });
    return <div data-testid="vega-chart" />;
  },
}));

describe("ChartCard", () => {
  it("draws the studio's cards dark without the action menu, under the page's no-eval policy", () => {
    const spec = { mark: "bar" };
    render(<ChartCard chart={{ title: "Ventas", spec, explanation: "Sube." }} />);
    expect(screen.getByText("Ventas")).toBeTruthy();
    expect(screen.getByText("Sube.")).toBeTruthy();
    const [{ spec: drawnSpec, options }] = drawn as [(typeof drawn)[0]];
    expect(drawnSpec).toBe(spec);
    expect(options).toMatchObject({ theme: "dark", actions: false, renderer: "svg", ast: true });
    expect(options.expr).toBe(expressionInterpreter);
  });
});
