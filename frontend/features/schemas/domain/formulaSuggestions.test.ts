import { describe, expect, it } from "vitest";
import { catalog } from "../testing/formulaCatalog";
import { rows } from "../testing/canvas";
import {
  applySuggestion,
  formulaKeyAction,
  suggestionContext,
  suggestionsFor,
  type SuggestionContext,
} from "./formulaSuggestions";
import type { FormulaFunction } from "./schemaModel";

const columns = rows("cantidad:integer", "precio:decimal", "Cant_Minima:integer", "nombre");

/** The text with "|" marking the caret. */
function at(marked: string): { text: string; caret: number } {
  const caret = marked.indexOf("|");
  return { text: marked.replace("|", ""), caret };
}

function labels(marked: string, functions: FormulaFunction[] | null = catalog): string[] {
  const { text, caret } = at(marked);
  return suggestionsFor(suggestionContext(text, caret), columns, functions).map((s) => s.label);
}

describe("formula suggestions", () => {
  it.each<[string, SuggestionContext | null]>([
    ["{cant|", { kind: "column", start: 0, query: "cant" }],
    ["{a}*{Pre|cio}", { kind: "column", start: 4, query: "pre" }],
    ["{a}|", null],
    ["{a}*|", null],
    ["1+su|", { kind: "function", start: 2, query: "SU" }],
    ["ROUND({a};2)+stdev.s|", { kind: "function", start: 13, query: "STDEV.S" }],
    ["_x1|", { kind: "function", start: 0, query: "_X1" }],
    ["año|", { kind: "function", start: 0, query: "AÑO" }],
    ["12|", null],
    ["", null],
  ])("reads the context before the caret of %j", (marked, context) => {
    const { text, caret } = at(marked);
    expect(suggestionContext(text, caret)).toEqual(context);
  });

  it.each<[string, string[]]>([
    ["{cant|", ["{cantidad}", "{Cant_Minima}"]],
    ["{CANT|", ["{cantidad}", "{Cant_Minima}"]],
    ["{|", ["{cantidad}", "{precio}", "{Cant_Minima}", "{nombre}"]],
    ["{zz|", []],
    // Names and aliases are matched from their start, in catalogue order.
    ["su|", ["SUM · SUMA"]],
    ["si|", ["IF · SI", "IFERROR · SI.ERROR"]],
    ["ro|", ["ROUND · REDONDEAR"]],
    ["desvest|", ["STDEV.S · DESVEST.M"]],
    ["m|", []],
  ])("suggests for %j", (marked, expected) => {
    expect(labels(marked)).toEqual(expected);
  });

  it("suggests no function before the catalogue arrives, and columns regardless", () => {
    expect(labels("su|", null)).toEqual([]);
    expect(labels("{prec|", null)).toEqual(["{precio}"]);
  });

  it("offers at most eight, the column's type or the function's description as hint", () => {
    const many = Array.from({ length: 12 }, (_, i) => ({
      name: `SUB${i}`,
      aliases: i % 2 === 0 ? [] : [`SUMAR${i}`],
      category: "x",
      returns: "number",
      minArgs: 1,
      maxArgs: -1,
      description: `descripción ${i}`,
    }));
    const functions = suggestionsFor({ kind: "function", start: 0, query: "SU" }, [], many);
    expect(functions.map((s) => s.label)).toEqual([
      "SUB0",
      "SUB1 · SUMAR1",
      "SUB2",
      "SUB3 · SUMAR3",
      "SUB4",
      "SUB5 · SUMAR5",
      "SUB6",
      "SUB7 · SUMAR7",
    ]);
    expect(functions[1]).toMatchObject({ hint: "descripción 1", insert: "SUB1(" });

    const wide = rows(...Array.from({ length: 10 }, (_, i) => `c${i}:decimal`));
    const found = suggestionsFor({ kind: "column", start: 0, query: "c" }, wide, null);
    expect(found).toHaveLength(8);
    expect(found[0]).toEqual({ label: "{c0}", hint: "decimal", insert: "{c0}" });
  });

  it.each<[string, number, string, string]>([
    // Text with the caret, the suggestion taken, the text and the caret after it.
    ["{cant|", 0, "{cantidad}|", "completes a column"],
    ["{ca|}*2", 0, "{cantidad}|}*2", "keeps what follows the caret"],
    ["1+su|", 0, "1+SUM(|", "completes a function with its parenthesis"],
    ["si|({a}>0", 1, "IFERROR(|({a}>0", "takes the chosen entry"],
  ])("inserting into %j gives %j", (marked, index, expected) => {
    const { text, caret } = at(marked);
    const context = suggestionContext(text, caret);
    const chosen = suggestionsFor(context, columns, catalog)[index];
    if (context === null || chosen === undefined) {
      throw new Error("no suggestion to insert");
    }
    const edit = applySuggestion(text, caret, context, chosen);
    expect(`${edit.text.slice(0, edit.caret)}|${edit.text.slice(edit.caret)}`).toBe(expected);
  });

  const column: SuggestionContext = { kind: "column", start: 0, query: "" };
  const fn: SuggestionContext = { kind: "function", start: 0, query: "S" };
  it.each([
    ["Enter", false, column, 2, "complete"],
    ["Enter", false, column, 0, "save"],
    ["Enter", false, fn, 3, "save"],
    ["Enter", false, null, 0, "save"],
    ["Enter", true, column, 2, "default"],
    ["Tab", false, fn, 3, "complete"],
    ["Tab", false, column, 1, "complete"],
    ["Tab", false, fn, 0, "default"],
    ["Tab", true, fn, 3, "default"],
    ["a", false, fn, 3, "default"],
  ] as const)(
    "%s (shift %s) in %j with %i suggestions: %s",
    (key, shiftKey, context, count, action) => {
      expect(formulaKeyAction({ key, shiftKey }, context, count)).toBe(action);
    },
  );
});
