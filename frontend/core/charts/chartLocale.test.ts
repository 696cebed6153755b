// @vitest-environment node
import { describe, expect, it } from "vitest";
import { View, formatLocale, parse, timeFormatLocale } from "vega";
import { compile, type TopLevelSpec } from "vega-lite";
import { SPANISH_CHART_LOCALE } from "./chartLocale";

/**
 * The texts of a chart drawn with the page's locales. The renderer's locale is global, and
 * this file runs alone in its worker, so it is set here and left set.
 */
async function drawnTexts(spec: TopLevelSpec): Promise<string[]> {
  formatLocale(SPANISH_CHART_LOCALE.formatLocale);
  timeFormatLocale(SPANISH_CHART_LOCALE.timeFormatLocale);
  const view = new View(parse(compile(spec).spec), { renderer: "none" });
  const svg = await view.toSVG();
  view.finalize();
  return [...svg.matchAll(/<text[^>]*>([^<]*)<\/text>/g)].map((match) => match[1] ?? "");
}

describe("the charts' Spanish locales", () => {
  it.each<[string, TopLevelSpec, string[]]>([
    [
      "amounts on an axis",
      {
        data: { values: [{ region: "Norte", total: 2_000_000 }] },
        mark: "bar",
        encoding: {
          x: { field: "region", type: "nominal" },
          y: { field: "total", type: "quantitative", scale: { domain: [0, 2_000_000] } },
        },
      },
      ["2.000.000", "1.000.000"],
    ],
    [
      "decimals in a label",
      {
        data: { values: [{ x: 1, y: 5264012.16 }] },
        mark: "text",
        encoding: {
          text: { field: "y", type: "quantitative", format: ",.2f" },
        },
      },
      ["5.264.012,16"],
    ],
    [
      "months of a year",
      {
        data: {
          values: [
            { mes: "2026-01-15", total: 1 },
            { mes: "2026-03-15", total: 2 },
          ],
        },
        mark: "line",
        encoding: {
          x: { field: "mes", timeUnit: "yearmonth", type: "temporal" },
          y: { field: "total", type: "quantitative" },
        },
      },
      ["ene 2026", "mar 2026"],
    ],
    [
      "days of the week",
      {
        data: { values: [{ dia: "2026-01-05", total: 1 }] },
        mark: "bar",
        encoding: {
          x: { field: "dia", timeUnit: "day", type: "ordinal" },
          y: { field: "total", type: "quantitative" },
        },
      },
      ["lun"],
    ],
  ])("write %s in Spanish", async (_, spec, expected) => {
    const texts = await drawnTexts(spec);
    expect(texts).toEqual(expect.arrayContaining(expected));
  });
});
