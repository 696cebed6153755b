import { describe, expect, it } from "vitest";
import { catalog } from "../testing/formulaCatalog";
import { FormulaValidator } from "./FormulaValidator";
import type { FormulaColumn, FormulaFunction } from "./schemaModel";

const validator = new FormulaValidator();

const columns: FormulaColumn[] = [
  { name: "precio", type: "decimal" },
  { name: " cantidad ", type: "integer" },
  { name: "Nombre", type: "string" },
  { name: "nota", type: "string" },
];

function normalize(formula: string, functions: FormulaFunction[] | null = catalog): string {
  const result = validator.validate(formula, columns, "nota", functions);
  if (!result.isValid) {
    throw new Error(`${formula}: ${result.error}`);
  }
  return result.normalized;
}

const cases: [string, string, FormulaFunction[] | null][] = [
  ['=si({Precio}>100;"caro";"barato")', 'IF({precio}>100, "caro", "barato")', catalog],
  ["{Cantidad} * { PRECIO }", "{cantidad}*{precio}", catalog],
  [
    '  = CONCATENAR( {nombre} ; " dijo ""hola"";" )',
    'CONCAT({Nombre}, " dijo ""hola"";")',
    catalog,
  ],
  ["redondear({precio};2,5)", "ROUND({precio}, 2.5)", catalog],
  ["ROUND({precio},.5)+1.25E-3", "ROUND({precio}, .5)+1.25E-3", catalog],
  ["- + {precio} %  % <> 0", "-+{precio}%%<>0", catalog],
  ["Sí.Error({precio}/{cantidad};0)", "IFERROR({precio}/{cantidad}, 0)", catalog],
  ["desvest.m({precio},{cantidad})", "STDEV.S({precio}, {cantidad})", catalog],
  ["año(hoy())&{nombre}", "YEAR(TODAY())&{Nombre}", catalog],
  ["SI(verdadero;{precio};Falso)", "IF(TRUE, {precio}, FALSE)", catalog],
  ["y({precio}>=1,{cantidad}<=2)", "AND({precio}>=1, {cantidad}<=2)", catalog],
  ["((({precio})))", "((({precio})))", catalog],
  ["suma( {precio} ; 1 )", "SUMA({precio}, 1)", null],
  ["Sí({precio}>1;falso;VERDADERO)", "SÍ({precio}>1, FALSE, TRUE)", null],
  ["foo()&{nombre}", "FOO()&{Nombre}", null],
];

describe("normalised text", () => {
  it.each(cases)("%s becomes %s", (formula, normalized, functions) => {
    expect(normalize(formula, functions)).toBe(normalized);
  });

  it.each(cases)("%s: checking the stored text again keeps it", (formula, _, functions) => {
    const once = normalize(formula, functions);
    expect(normalize(once, functions)).toBe(once);
    expect(validator.validate(once, columns, "nota", functions)).toEqual(
      validator.validate(formula, columns, "nota", functions),
    );
  });

  it("takes the later of two catalogue entries sharing a name", () => {
    const shadowed: FormulaFunction[] = [
      ...catalog,
      { ...(catalog[2] as FormulaFunction), name: "AGGREGATE", aliases: ["suma"] },
    ];
    expect(normalize("SUMA({precio})", shadowed)).toBe("AGGREGATE({precio})");
    expect(normalize("SUM({precio})", shadowed)).toBe("SUM({precio})");
  });

  it("skips malformed catalogue entries instead of failing", () => {
    const odd = [
      null,
      { name: 7 },
      { name: "  " },
      { name: "len", aliases: "LARGO", returns: 3 },
    ] as unknown as FormulaFunction[];
    expect(normalize("LEN({nombre})-LEN()", odd)).toBe("LEN({Nombre})-LEN()");
    expect(validator.validate("LARGO({nombre})", columns, "nota", odd)).toMatchObject({
      isValid: false,
      error: "la función LARGO no existe en Excel o no está permitida",
    });
  });
});
