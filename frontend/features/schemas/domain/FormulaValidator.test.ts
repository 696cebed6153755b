import { describe, expect, it } from "vitest";
import { catalog } from "../testing/formulaCatalog";
import { FormulaValidator } from "./FormulaValidator";
import { FORMULA_NESTING_LIMIT, FORMULA_NESTING_MESSAGE } from "./formulaNesting";
import type { FormulaColumn, FormulaFunction } from "./schemaModel";

const validator = new FormulaValidator();

/** a, b, n: integer; d: decimal; s: string; total: integer (the usual target). */
const columns: FormulaColumn[] = [
  { name: "a", type: "integer" },
  { name: "b", type: "integer" },
  { name: "n", type: " Number " },
  { name: "d", type: "decimal" },
  { name: "s", type: "string" },
  { name: " Total ", type: "integer" },
  { name: "nota", type: "string" },
];

function errorOf(formula: string, target = "total", functions: FormulaFunction[] | null = catalog) {
  const result = validator.validate(formula, columns, target, functions);
  return result.isValid ? `valid: ${result.normalized}` : result.error;
}

describe("formula messages", () => {
  const ranges =
    "no se permiten rangos, celdas ni otras hojas: usa las columnas de la tabla como {columna}";
  it.each([
    ["", "la fórmula está vacía"],
    ["=", "la fórmula está vacía"],
    [" =   ", "la fórmula está vacía"],
    ["==1", '"=" no se esperaba en esta posición'],
    ["{a};{b}", 'sobra "," al final de la fórmula'],
    ["{a},{b}", 'sobra "," al final de la fórmula'],
    ["{a} {b}", 'sobra "b" al final de la fórmula'],
    ["{a})", 'sobra ")" al final de la fórmula'],
    ["{a}}", 'el carácter "}" no está permitido'],
    ["Hoja1!A1", ranges],
    ["{x}+$", ranges],
    [
      "A1*{a}",
      "no uses referencias de celda como A1: usa la columna entre llaves, por ejemplo {cantidad}",
    ],
    [
      "{a}+abc12",
      "no uses referencias de celda como abc12: usa la columna entre llaves, por ejemplo {cantidad}",
    ],
    ["total+2", '"total" no es una función ni una columna; las columnas van entre llaves: {total}'],
    [
      "{a}+abcd1",
      '"abcd1" no es una función ni una columna; las columnas van entre llaves: {abcd1}',
    ],
    ["{ Precio Unit }*2", "la columna {Precio Unit} no existe en esta tabla"],
    ["{TOTAL}+1", 'la columna "Total" no puede usarse a sí misma'],
    ["1+2", "la fórmula debe usar al menos una columna de la tabla, por ejemplo {cantidad}"],
    ['-"x"&{s}', "no se puede poner signo a un texto"],
    ["-{s}", "no se puede poner signo a un texto"],
    ['"x"+{n}', 'no se puede usar "+" con textos; para unir textos usa &'],
    ['"x"&{a}+1', 'no se puede usar "+" con textos; para unir textos usa &'],
    ["{a}^{s}", 'no se puede usar "^" con textos; para unir textos usa &'],
    ["({a}+1", "falta cerrar un paréntesis )"],
    ["{a}+", "la fórmula está incompleta"],
    ["(", "la fórmula está incompleta"],
    ["{a}*%", '"%" no se esperaba en esta posición'],
    ["SUM({a}", "falta cerrar el paréntesis de SUM"],
    ["SUM({a} {b})", '"b" no se esperaba dentro de SUM'],
    ['suma({a} "x y")', '"x y" no se esperaba dentro de SUM'],
    ["SUM({a},)", '")" no se esperaba en esta posición'],
    ["FOO({a})", "la función FOO no existe en Excel o no está permitida"],
    ["fünf({a})", "la función FÜNF no existe en Excel o no está permitida"],
    ["SUM()+{a}", "SUM recibe al menos 1 argumento(s) y tiene 0"],
    ["ROUND({a})", "ROUND recibe 2 argumento(s) y tiene 1"],
    ["SI({a})", "IF recibe entre 2 y 3 argumentos y tiene 1"],
    ["HOY({a})", "TODAY recibe 0 argumento(s) y tiene 1"],
  ])("%s", (formula, message) => {
    expect(errorOf(formula)).toBe(message);
  });

  it("reports a function missing from an empty catalogue, and accepts any without one", () => {
    expect(errorOf("SUM({a})", "total", [])).toBe(
      "la función SUM no existe en Excel o no está permitida",
    );
    expect(validator.validate("FOO({a})", columns, "total", null)).toEqual({
      isValid: true,
      normalized: "FOO({a})",
      refs: ["a"],
      returns: "any",
      unverified: true,
    });
    expect(validator.validate("FOO({a})", columns, "total", catalog)).toMatchObject({
      isValid: false,
      refs: [],
      unverified: false,
    });
  });

  it("answers a failure with its own message, or the general text without one", () => {
    const failing = (thrown: unknown) => [
      {
        get name(): string {
          throw thrown;
        },
        type: "integer",
      },
    ];
    expect(validator.validate("{a}", failing({ message: "roto" }), "t", null)).toMatchObject({
      isValid: false,
      error: "roto",
    });
    expect(validator.validate("{a}", failing(42), "t", null)).toMatchObject({
      isValid: false,
      error: "Fórmula inválida",
    });
    expect(validator.validate("{a}", failing(new Error("")), "total", null)).toEqual({
      isValid: false,
      error: "Fórmula inválida",
      refs: [],
      unverified: true,
    });
  });
});

describe("formula types", () => {
  const textOnNumber = (name: string) =>
    `la fórmula devuelve texto pero la columna "${name}" es numérica; cámbiala a string o ajusta la fórmula`;
  const boolOnNumber = (name: string) =>
    `la fórmula devuelve verdadero/falso pero la columna "${name}" es numérica; cámbiala a string o ajusta la fórmula`;

  it.each<[string, string, string | undefined, string | null]>([
    // formula, target, returns when valid, message when not
    ['IF({a}>0,"si","no")', "total", undefined, textOnNumber("Total")],
    ['IF({a}>0,"si","no")', "nota", "text", null],
    ['IF({a}>0,1,"no")', "total", "number", null],
    ['IF({a}>0,CHOOSE(1,{a}),"x")', "d", undefined, textOnNumber("d")],
    ["IF({a}>0,CHOOSE(1,{a}))", "total", "any", null],
    ['IF({a}>0,HOY(),"x")', "total", "date", null],
    ["IFERROR({s},0)", "d", undefined, textOnNumber("d")],
    ['IFERROR({a}/{b},"-")', "total", "number", null],
    ["{a}&{b}", "d", undefined, textOnNumber("d")],
    ["{a}&{b}={s}", "total", undefined, boolOnNumber("Total")],
    ["{a}>1", "n", undefined, boolOnNumber("n")],
    ["Y({a}>1)", "nota", "bool", null],
    [
      "verdadero",
      "nota",
      undefined,
      "la fórmula debe usar al menos una columna de la tabla, por ejemplo {cantidad}",
    ],
    ["{s}&{a}", "ghost", "text", null],
    ["-{s}%", "total", "number", null],
    ['"5"%+{a}', "total", "number", null],
    ["{s}%", "total", "number", null],
    ["IZQUIERDA({s},2)", "nota", "text", null],
    ["LEFT({s})+1", "total", undefined, 'no se puede usar "+" con textos; para unir textos usa &'],
    ["YEAR(TODAY())-{a}", "total", "number", null],
    ["CONCAT({a},{b})", "nota", "text", null],
  ])("%s on %s", (formula, target, returns, message) => {
    const result = validator.validate(formula, columns, target, catalog);
    if (message === null) {
      expect(result).toMatchObject({ isValid: true, returns });
    } else {
      expect(result).toMatchObject({ isValid: false, error: message });
    }
  });

  it("leaves an IF or IFERROR without its typed argument untyped, passing every test", () => {
    const loose: FormulaFunction[] = [
      { ...(catalog[0] as FormulaFunction), minArgs: 1 },
      { ...(catalog[1] as FormulaFunction), minArgs: 0 },
    ];
    expect(validator.validate("IF({s})", columns, "total", loose)).toMatchObject({
      isValid: true,
      returns: undefined,
    });
    expect(validator.validate("IFERROR()&{s}", columns, "nota", loose)).toMatchObject({
      isValid: true,
      returns: "text",
    });
    expect(validator.validate("-IFERROR()+{a}", columns, "total", loose)).toMatchObject({
      isValid: true,
      returns: "number",
    });
  });

  it("lists each referenced column once, as declared, in order of first use", () => {
    expect(validator.validate("{B}+{ a }*{b}-{TOTAL }", columns, "nota", catalog)).toMatchObject({
      isValid: true,
      refs: ["b", "a", "Total"],
    });
  });

  it("reads the later of two columns declared with the same name", () => {
    const twice = [
      { name: "x", type: "string" },
      { name: "X", type: "integer" },
    ];
    expect(validator.validate("{x}+1", twice, "y", null)).toMatchObject({
      isValid: true,
      normalized: "{X}+1",
    });
  });
});

describe("separator modes in whole formulas", () => {
  it.each([
    ["REDONDEAR({d};2,5)", "ROUND({d}, 2.5)", null],
    ["ROUND({d},2.5)", "ROUND({d}, 2.5)", null],
    ["ROUND({d},2,5)", null, "ROUND recibe 2 argumento(s) y tiene 3"],
    ['CONCAT({s},";")', 'CONCAT({s}, ";")', null],
    ["SUMA({a};1,5;{b})", "SUM({a}, 1.5, {b})", null],
    ["SUMA({a};1,,5)", null, 'el carácter "," no está permitido'],
  ])("%s", (formula, normalized, error) => {
    const result = validator.validate(formula, columns, "nota", catalog);
    expect(result.isValid ? result.normalized : null).toBe(normalized);
    expect(result.isValid ? null : result.error).toBe(error);
  });
});

describe("nesting", () => {
  const nestedIn = (open: string, inside: string, levels: number) =>
    open.repeat(levels) + inside + ")".repeat(levels);
  const limit = FORMULA_NESTING_LIMIT;

  it.each([
    ["groups at the limit", nestedIn("(", "{a}", limit), true],
    ["calls at the limit", nestedIn("SUMA(", "{a}", limit), true],
    ["a group past the limit", nestedIn("(", "{a}", limit + 1), false],
    ["a call past the limit", nestedIn("SI(", "{a}", limit + 1), false],
    // A call without arguments opens a level as well.
    ["an empty call at the limit", nestedIn("(", "HOY()+{a}", limit - 1), true],
    ["an empty call past the limit", nestedIn("(", "HOY()+{a}", limit), false],
    ["3,000 levels", nestedIn("(", "{a}", 3000), false],
    ["12,000 levels left open", "(".repeat(12000) + "{a}", false],
  ])("%s", (_, formula, accepted) => {
    const result = validator.validate(formula, columns, "total", catalog);
    expect(result.isValid ? "valid" : result.error).toBe(
      accepted ? "valid" : FORMULA_NESTING_MESSAGE,
    );
  });

  it("reports the first fault of the text", () => {
    expect(errorOf(`{x}+${nestedIn("(", "{a}", 12000)}`)).toBe(
      "la columna {x} no existe en esta tabla",
    );
  });
});
