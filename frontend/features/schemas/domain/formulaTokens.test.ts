import { describe, expect, it } from "vitest";
import { FormulaError } from "./FormulaError";
import { separatorMode, tokenize } from "./formulaTokens";

/** Tokens as "kind:value" words, eof left out, for compact tables. */
function words(text: string): string[] {
  return tokenize(text)
    .filter((token) => token.kind !== "eof")
    .map((token) => `${token.kind}:${token.value}`);
}

describe("separator mode", () => {
  it.each([
    ["{a};{b}", "semicolon"],
    ["SI({a}>1;2;3)", "semicolon"],
    ['CONCAT({a},";")', "comma"],
    ["{a;b}+1", "comma"],
    ['"x""y;"&{a}', "comma"],
    ['"x""y";{a}', "semicolon"],
    ["ROUND({a},2)", "comma"],
  ])("%s is in %s mode", (text, mode) => {
    expect(separatorMode(text)).toBe(mode);
  });
});

describe("tokens", () => {
  it.each<[string, string[]]>([
    ["{ precio unitario }*2", ["ref:precio unitario", "op:*", "number:2"]],
    ["{a{b}", ["ref:a{b"]],
    ['"di ""hola"""', ['string:di "hola"']],
    ['""', ["string:"]],
    [
      "1.5 .5 7e3 2E-4 3e+1",
      ["number:1.5", "number:.5", "number:7e3", "number:2E-4", "number:3e+1"],
    ],
    ["2e {a}", ["number:2", "ident:e", "ref:a"]],
    [
      "REDONDEAR({p};2,5)",
      ["ident:REDONDEAR", "lparen:(", "ref:p", "sep:,", "number:2.5", "rparen:)"],
    ],
    [
      "ROUND({p},2,5)",
      ["ident:ROUND", "lparen:(", "ref:p", "sep:,", "number:2", "sep:,", "number:5", "rparen:)"],
    ],
    [
      "STDEV.S(_x, año)",
      ["ident:STDEV.S", "lparen:(", "ident:_x", "sep:,", "ident:año", "rparen:)"],
    ],
    ["<= >= <> < > =", ["op:<=", "op:>=", "op:<>", "op:<", "op:>", "op:="]],
    ["+-*/^&%", ["op:+", "op:-", "op:*", "op:/", "op:^", "op:&", "op:%"]],
    ["{a}\u00a0+\t\u2003{b}", ["ref:a", "op:+", "ref:b"]],
  ])("%s", (text, expected) => {
    expect(words(text)).toEqual(expected);
  });

  it("always closes the list with eof", () => {
    expect(tokenize("")).toEqual([{ kind: "eof", value: "" }]);
  });

  const ranges =
    "no se permiten rangos, celdas ni otras hojas: usa las columnas de la tabla como {columna}";

  it.each([
    ["{a", "falta cerrar una llave }"],
    ["{a}+{  }", "hay una referencia {} vacía"],
    ['"abc', 'falta cerrar unas comillas "'],
    ['"a""', 'falta cerrar unas comillas "'],
    ["Hoja1!A1", ranges],
    ["SUM(A1:A3)", ranges],
    ["{x}+$", ranges],
    ["{a}}", 'el carácter "}" no está permitido'],
    ["{a};{b},1", 'el carácter "," no está permitido'],
    ["{a}+1.", 'el carácter "." no está permitido'],
    ["{a}#", 'el carácter "#" no está permitido'],
    ["{a}+😀", 'el carácter "😀" no está permitido'],
    // A fault late in the text wins over a grammar fault before it.
    [")){a}@", 'el carácter "@" no está permitido'],
  ])("%s fails with %s", (text, message) => {
    expect(() => tokenize(text)).toThrow(new FormulaError(message));
  });
});
