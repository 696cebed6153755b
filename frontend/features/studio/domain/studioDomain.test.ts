import { describe, expect, it, vi } from "vitest";
import { guideTopicsOf } from "./analysisGuide";
import { chartResultOf, saveStateOf } from "./chartResults";
import { chartTypeChips } from "./chartTypes";
import { guideChips } from "./guideChips";
import { GUIDE_SEEN_KEY, markGuideSeen, readGuideSeen } from "./guideHint";
import { chartCountText, relativeTimeText, savedAtText } from "./historyTexts";
import { chartPromptSchema, EMPTY_PROMPT_MESSAGE } from "./promptSchema";
import { CHART_PROVIDERS, chartRequestFor } from "./providers";

const NOW = Date.parse("2024-05-20T12:00:00.000Z");
const ago = (seconds: number) => new Date(NOW - seconds * 1000).toISOString();

describe("relative creation time of a saved chart", () => {
  it.each([
    [ago(5), "hace 5 segundos"],
    [ago(0), "ahora"],
    [ago(59), "hace 59 segundos"],
    // Each step rounds before the next is tried: 100 s are 2 minutes.
    [ago(100), "hace 2 minutos"],
    [ago(3 * 3600), "hace 3 horas"],
    [ago(24 * 3600), "ayer"],
    [ago(29 * 86400), "hace 29 días"],
    [new Date(NOW + 3600_000).toISOString(), "dentro de 1 hora"],
    [ago(45 * 86400), "05 abr 2024"],
    ["not a date", ""],
    ["", ""],
  ])("%s reads %j", (createdAt, text) => {
    // The short month may carry a period depending on the ICU data; compare without it.
    expect(relativeTimeText(createdAt, NOW).replace(".", "")).toBe(text);
  });

  it("gives the viewer's long date, and nothing for an unreadable one", () => {
    expect(savedAtText("2024-03-16T12:00:00Z")).toContain("16 de marzo de 2024");
    expect(savedAtText("mañana")).toBe("");
  });
});

describe("history card texts", () => {
  it("shows one chip per distinct chart type, in order of first appearance", () => {
    expect(chartTypeChips(["bar", "bar", "line"]).map((chip) => chip.label)).toEqual([
      "Barras",
      "Líneas",
    ]);
    expect(chartTypeChips(["arc", "point", "rect", "area", "bar"])).toEqual([
      { name: "arc", label: "Torta", icon: "pie" },
      { name: "point", label: "Dispersión", icon: "scatter" },
      { name: "rect", label: "Mapa de calor", icon: "grid" },
      { name: "area", label: "Área", icon: "area" },
      { name: "bar", label: "Barras", icon: "bar" },
    ]);
  });

  it("labels an unknown mark with its own name and the bar icon", () => {
    expect(chartTypeChips(["boxplot", "constructor"])).toEqual([
      { name: "boxplot", label: "boxplot", icon: "bar" },
      { name: "constructor", label: "constructor", icon: "bar" },
    ]);
  });

  it.each([
    [1, "1 gráfico"],
    [0, "0 gráficos"],
    [3, "3 gráficos"],
  ])("counts %i chart(s) as %j", (count, text) => {
    expect(chartCountText(count)).toBe(text);
  });
});

describe("guide chips", () => {
  const values = (n: number) => Array.from({ length: n }, (_, i) => `m${i + 1}`);

  it.each([
    [0, 0, null],
    [8, 8, null],
    [10, 8, { text: "+2 más", tooltip: "m9, m10" }],
    [11, 8, { text: "+3 más", tooltip: "m9, m10, m11" }],
  ])("of %i values show %i and fold the rest as %j", (count, shown, more) => {
    const chips = guideChips(values(count));
    expect(chips.shown).toEqual(values(shown));
    expect(chips.more).toEqual(more);
  });
});

describe("guide hint flag", () => {
  const storage = (value: string | null) => ({
    getItem: vi.fn(() => value),
    setItem: vi.fn(),
  });

  it.each([
    ["1", true],
    ["true", false],
    [null, false],
  ])("stored %j reads as seen: %s", (value, seen) => {
    expect(readGuideSeen(storage(value))).toBe(seen);
  });

  it("counts a storage that cannot be read as not seen, and ignores a refused write", () => {
    const broken = {
      getItem: () => {
        throw new Error("SecurityError");
      },
      setItem: () => {
        throw new Error("QuotaExceededError");
      },
    };
    expect(readGuideSeen(broken)).toBe(false);
    expect(() => markGuideSeen(broken)).not.toThrow();
  });

  it("writes 1 under its key, which the page's storage then reads back", () => {
    localStorage.removeItem(GUIDE_SEEN_KEY);
    expect(readGuideSeen()).toBe(false);
    markGuideSeen();
    expect(localStorage.getItem("sarnova.studio.analysisGuideSeen")).toBe("1");
    expect(readGuideSeen()).toBe(true);
    localStorage.removeItem(GUIDE_SEEN_KEY);
  });
});

describe("prompt form and providers", () => {
  it.each([
    ["", false],
    ["   ", true],
    ["ventas por mes", true],
  ])("prompt %j is accepted: %s", (queryPrompt, ok) => {
    const checked = chartPromptSchema.safeParse({ queryPrompt });
    expect(checked.success).toBe(ok);
    if (!checked.success) {
      expect(checked.error.issues[0]?.message).toBe(EMPTY_PROMPT_MESSAGE);
    }
  });

  it("leaves the empty model out of the first provider's request", () => {
    expect(CHART_PROVIDERS.map((p) => p.name)).toEqual(["Gemini provider", "Claude provider"]);
    expect(chartRequestFor("x", CHART_PROVIDERS[0]!)).toEqual({
      queryPrompt: "x",
      provider: "gemini",
    });
    expect(chartRequestFor("x", CHART_PROVIDERS[1]!)).toEqual({
      queryPrompt: "x",
      provider: "claude",
      model: "claude-3-5-sonnet-20241022",
    });
  });
});

describe("reading backend values of any shape", () => {
  it.each([
    [
      { reply: "r", charts: [{ spec: {} }] },
      { reply: "r", charts: [{ spec: {} }] },
    ],
    [{ charts: [{ spec: {} }, 3, null] }, { reply: "", charts: [{ spec: {} }] }],
    [{ reply: "solo texto" }, { reply: "solo texto", charts: [] }],
    ["texto", null],
    [null, null],
    [[], null],
  ])("a job result %j reads as %j", (value, result) => {
    expect(chartResultOf(value)).toEqual(result);
  });

  it("fills a guide topic's missing lists and reads a missing topic list as none", () => {
    expect(guideTopicsOf({})).toEqual([]);
    expect(guideTopicsOf(null)).toEqual([]);
    expect(
      guideTopicsOf({ topics: [{ entity: "ventas", displayName: "Ventas" }] as never }),
    ).toEqual([
      {
        entity: "ventas",
        displayName: "Ventas",
        measures: [],
        dimensions: [],
        hasPeriod: false,
        examples: [],
      },
    ]);
  });

  it("reads a block without an entry as unsaved", () => {
    expect(saveStateOf({}, "b1")).toEqual({ status: "UNSAVED" });
    expect(saveStateOf({ b1: { status: "SAVED", savedId: "s1" } }, "b1")).toEqual({
      status: "SAVED",
      savedId: "s1",
    });
  });
});
