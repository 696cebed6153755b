import { describe, expect, it } from "vitest";
import { checkCreateDashboard } from "./createDashboardInput";
import type { DashboardWidget } from "./dashboardModel";
import { formatKeyFigure, trendLook } from "./keyFigures";
import { chartMinHeightPx, visibleWidgets, widgetColumns } from "./widgetLayout";

describe("widget layout", () => {
  it.each<[number | null | undefined, number]>([
    [20, 12],
    [12, 12],
    [6, 6],
    [1, 1],
    [0, 12],
    [-3, 1],
    [undefined, 12],
    [null, 12],
  ])("a width of %s spans %i columns", (width, columns) => {
    expect(widgetColumns(width)).toBe(columns);
  });

  it.each<[number | null | undefined, number]>([
    [2, 160],
    [4, 160],
    [10, 400],
    [0, 240],
    [undefined, 240],
    [null, 240],
  ])("a chart of height %s is at least %ipx high", (height, pixels) => {
    expect(chartMinHeightPx(height)).toBe(pixels);
  });

  it("shows key figures and charts with a specification, in the order received", () => {
    const widgets: DashboardWidget[] = [
      { id: "a", type: "chart", title: "A", spec: null },
      { id: "b", type: "kpi", title: "B", value: null },
      { id: "c", type: "bar", title: "C", spec: { mark: "bar" } },
      { id: "d", type: "line", title: "D" },
      { id: "e", type: "kpi", title: "E", value: 3 },
    ];
    expect(visibleWidgets(widgets).map((widget) => widget.id)).toEqual(["b", "c", "e"]);
  });
});

describe("key figures", () => {
  it.each<[number | null | undefined, string | undefined, string]>([
    [12345.678, "currency", "$12.345,68"],
    [12345.678, undefined, "12.345,68"],
    [12.5, "percent", "12,5%"],
    [1000000, "count", "1.000.000"],
    [0, "currency", "$0"],
    [0, undefined, "0"],
    [null, "currency", "—"],
    [undefined, undefined, "—"],
  ])("%s as %s reads %s", (value, format, text) => {
    expect(formatKeyFigure(value, format)).toBe(text);
  });

  it.each([
    [12.34, "up", "green", "12,3%"],
    [-4.56, "down", "red", "4,6%"],
    [0, "flat", "grey", "0%"],
    [1500, "up", "green", "1.500%"],
  ])("a trend of %s points %s in %s and reads %s", (trend, direction, tone, text) => {
    expect(trendLook(trend)).toEqual({ direction, tone, text });
  });
});

describe("creating a dashboard", () => {
  it.each<[string, string, ReturnType<typeof checkCreateDashboard>]>([
    [
      "a name",
      "  Mis ventas ",
      { ok: true, input: { templateSlug: "ventas", name: "Mis ventas" } },
    ],
    ["spaces only: no name", "   ", { ok: true, input: { templateSlug: "ventas" } }],
    [
      "120 characters",
      "x".repeat(120),
      { ok: true, input: { templateSlug: "ventas", name: "x".repeat(120) } },
    ],
    [
      "121 characters",
      ` ${"x".repeat(121)} `,
      { ok: false, message: "Too big: expected string to have <=120 characters" },
    ],
  ])("checks %s", (_label, typed, expected) => {
    expect(checkCreateDashboard("ventas", typed)).toEqual(expected);
  });

  it("refuses a template without slug", () => {
    const check = checkCreateDashboard("", "Ventas");
    expect(check.ok).toBe(false);
  });
});
