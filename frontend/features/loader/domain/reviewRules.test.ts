import { describe, expect, it } from "vitest";
import { option, review } from "../testing/records";
import {
  conflicts,
  defaultSelection,
  expiresIn,
  kindLabel,
  optionTarget,
  problemsLeftText,
  remainingErrors,
} from "./reviewRules";

describe("kind labels", () => {
  it.each([
    ["column", "Otra columna"],
    ["constant", "Valor fijo"],
    ["period", "Fecha del periodo"],
    ["formula", "Cálculo"],
    ["concat", "Unir columnas"],
    ["relation", "Buscar en otra tabla"],
    ["omit", "No cargar"],
    ["lookup_v2", "lookup_v2"],
    ["toString", "toString"],
  ])("%s reads %s", (kind, label) => {
    expect(kindLabel({ kind })).toBe(label);
  });

  it("names the target as entity · field", () => {
    expect(optionTarget({ entity: "Ventas", targetField: "Precio" })).toBe("Ventas · Precio");
  });
});

describe("defaultSelection and conflicts", () => {
  it.each([
    {
      label: "two recommended for one problem: the first only, the second blocked",
      options: [
        option({ id: "a", recommended: true, resolves: ["p1"], targetField: "Precio" }),
        option({ id: "b", recommended: true, resolves: ["p1"], targetField: "Costo" }),
      ],
      chosen: ["a"],
      blocked: ["b"],
    },
    {
      label: "same field, different problems, both recommended: both chosen, none blocked",
      options: [
        option({ id: "a", recommended: true, resolves: ["p1"] }),
        option({ id: "b", recommended: true, resolves: ["p2"] }),
      ],
      chosen: ["a", "b"],
      blocked: [],
    },
    {
      label: "not recommended: never chosen, blocked only when it clashes",
      options: [
        option({ id: "a", recommended: true, resolves: ["p1"], targetField: "Precio" }),
        option({ id: "b", resolves: ["p2"], targetField: "Precio" }),
        option({ id: "c", resolves: ["p3"], targetField: "Fecha" }),
      ],
      chosen: ["a"],
      blocked: ["b"],
    },
    {
      label: "an overlap on one of several problems skips the later one",
      options: [
        option({ id: "a", recommended: true, resolves: ["p1", "p2"], targetField: "A" }),
        option({ id: "b", recommended: true, resolves: ["p3"], targetField: "B" }),
        option({ id: "c", recommended: true, resolves: ["p3", "p4"], targetField: "C" }),
      ],
      chosen: ["a", "b"],
      blocked: ["c"],
    },
    {
      label: "another entity with the same field name does not clash",
      options: [
        option({ id: 1, recommended: true, resolves: ["p1"], entity: "Ventas" }),
        option({ id: 2, resolves: ["p2"], entity: "Compras" }),
      ],
      chosen: [1],
      blocked: [],
    },
  ])("$label", ({ options, chosen, blocked }) => {
    const subject = review({ options });
    const selection = defaultSelection(subject);
    expect(selection).toEqual(chosen);
    expect([...conflicts(subject, selection)]).toEqual(blocked);
  });

  it("unblocks every option once nothing is chosen, and never blocks chosen ones", () => {
    const subject = review({
      options: [
        option({ id: "a", recommended: true, resolves: ["p1"] }),
        option({ id: "b", resolves: ["p1"] }),
      ],
    });
    expect(conflicts(subject, [])).toEqual(new Set());
    // Both chosen by hand: they clash, yet neither is blocked.
    expect(conflicts(subject, ["a", "b"])).toEqual(new Set());
  });
});

describe("remainingErrors and the problems-left text", () => {
  const subject = review({
    errors: ["p1", "p2", "p3"],
    options: [
      option({ id: "a", resolves: ["p1"] }),
      option({ id: "b", resolves: ["p2", "p3"] }),
      option({ id: "c", resolves: ["p9"] }),
    ],
  });

  it.each([
    [[], ["p1", "p2", "p3"]],
    [["a"], ["p2", "p3"]],
    [["b"], ["p1"]],
    [["a", "b"], []],
    [["c"], ["p1", "p2", "p3"]],
    [["zz"], ["p1", "p2", "p3"]],
  ])("chosen %j leaves %j", (chosen, left) => {
    expect(remainingErrors(subject, chosen)).toEqual(left);
  });

  it.each([
    [1, "Con lo elegido queda 1 problema sin resolver. Si continúas, la carga puede fallar."],
    [2, "Con lo elegido quedan 2 problemas sin resolver. Si continúas, la carga puede fallar."],
  ])("%i problem(s) left", (count, text) => {
    expect(problemsLeftText(count)).toBe(text);
  });
});

describe("expiresIn", () => {
  const now = new Date("2030-01-01T00:00:00Z");
  const after = (minutes: number) =>
    review({ expiresAt: new Date(now.getTime() + minutes * 60_000).toISOString() });

  it.each([
    ["29 minutes", 29, "vence en menos de una hora"],
    ["30 minutes (half up)", 30, "vence en 1 h"],
    ["31 minutes", 31, "vence en 1 h"],
    ["a past date", -600, "vence en menos de una hora"],
    ["47 hours", 47 * 60, "vence en 47 h"],
    ["47 h 29 min", 47 * 60 + 29, "vence en 47 h"],
    ["47 h 30 min (rounds to 48)", 47 * 60 + 30, "vence en 2 días"],
    ["60 hours (2.5 days, half up)", 60 * 60, "vence en 3 días"],
    ["71 hours", 71 * 60, "vence en 3 días"],
  ])("%s", (_label, minutes, text) => {
    expect(expiresIn(after(minutes), now)).toBe(text);
  });

  it("says nothing for a date it cannot read", () => {
    expect(expiresIn(review({ expiresAt: "mañana" }), now)).toBe("");
  });
});
