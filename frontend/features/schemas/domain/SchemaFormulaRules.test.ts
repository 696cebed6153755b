import { describe, expect, it } from "vitest";
import { catalog } from "../testing/formulaCatalog";
import { findCycle } from "./formulaCycles";
import { SchemaFormulaRules } from "./SchemaFormulaRules";
import type {
  FormulaFunction,
  SchemaColumn,
  SchemaRelation,
  UncheckedDefinition,
} from "./schemaModel";

const rules = new SchemaFormulaRules();

/** "name:type=formula" with type integer by default and the formula optional. */
function columns(...specs: string[]): SchemaColumn[] {
  return specs.map((spec) => {
    const [head = "", formula] = spec.split("=", 2) as [string, string | undefined];
    const [name = "", type = "integer"] = head.split(":");
    return formula === undefined ? { name, type } : { name, type, formula };
  });
}

function issuesOf(
  definition: UncheckedDefinition,
  functions: FormulaFunction[] | null = catalog,
): string[] {
  return rules
    .validate(definition, functions)
    .map((issue) => `${issue.table}.${issue.column}: ${issue.message}`);
}

const cycle = (table: string, column: string, path: string) =>
  `${table}.${column}: las fórmulas forman un ciclo (${path})`;
const keyMessage = "la clave primaria se numera sola, no puede tener fórmula";
const relationMessage = "una columna de relación se elige de una lista, no puede tener fórmula";

describe("schema formula rules", () => {
  const relation = (from_table: string, from_column: string): SchemaRelation => ({
    from_table,
    from_column,
    to_table: "clientes",
    to_column: "id",
  });

  it.each<{ label: string; definition: UncheckedDefinition; issues: string[] }>([
    {
      label: "two columns computed from each other: one issue, on the first of the cycle",
      definition: { tables: [{ name: "t", columns: columns("a={b}+1", "b={a}+1") }] },
      issues: [cycle("t", "a", "a -> b -> a")],
    },
    {
      label: "the cycle starts where the search meets it again",
      definition: { tables: [{ name: "t", columns: columns("a={b}", "b={c}", "c={b}") }] },
      issues: [cycle("t", "b", "b -> c -> b")],
    },
    {
      label: "names are lower-cased and searched in code-unit order",
      definition: {
        tables: [{ name: " T ", columns: columns("Zeta={f}", "f={é}", "é={f}+{ZETA}") }],
      },
      issues: [cycle("T", "f", "f -> é -> f")],
    },
    {
      label: "only the first cycle of a table, after its column issues",
      definition: {
        tables: [
          { name: "t", columns: columns("a={b}", "b={a}", "c={d}", "d={c}", "e={nada}") },
          { name: "u", columns: columns("x={y}", "y={x}") },
        ],
      },
      issues: [
        "t.e: la columna {nada} no existe en esta tabla",
        cycle("t", "a", "a -> b -> a"),
        cycle("u", "x", "x -> y -> x"),
      ],
    },
    {
      label: "an invalid formula takes no part in cycles",
      definition: { tables: [{ name: "t", columns: columns("a={b}", 'b={a}+"x"') }] },
      issues: ['t.b: no se puede usar "+" con textos; para unir textos usa &'],
    },
    {
      label: "the key numbers itself, even with an invalid formula",
      definition: {
        tables: [
          { name: "a", columns: columns("ID={x}+", "x") },
          { name: "Pedidos ", columns: columns("id:string={n}", "PEDIDOS_ID:bigint={n}", "n") },
          { name: "ventas", columns: columns("id_ventas={n}", "id:string={n}*2", "n") },
        ],
      },
      issues: [
        `a.ID: ${keyMessage}`,
        `Pedidos.PEDIDOS_ID: ${keyMessage}`,
        `ventas.id_ventas: ${keyMessage}`,
      ],
    },
    {
      label: "a column without an integer type is no key",
      definition: { tables: [{ name: "t", columns: columns("id:decimal={n}/2", "n:decimal") }] },
      issues: [],
    },
    {
      label: "a relation's from column may not be computed; its to column may",
      definition: {
        tables: [
          { name: "Ventas", columns: columns("id", "Cliente_ID={n}", "n") },
          { name: "clientes", columns: columns("id={x}", "x", "ventas_id={x}") },
        ],
        relations: [relation(" ventas ", " cliente_id "), relation("clientes", " "), null],
      },
      issues: [`Ventas.Cliente_ID: ${relationMessage}`, `clientes.id: ${keyMessage}`],
    },
    {
      label: "each table's formulas see only that table's columns",
      definition: {
        tables: [
          { name: "a", columns: columns("precio:decimal") },
          { name: "b", columns: columns("total:decimal={precio}*2") },
        ],
      },
      issues: ["b.total: la columna {precio} no existe en esta tabla"],
    },
    {
      label: "malformed entries are skipped, blank formulas ignored",
      definition: {
        tables: [
          null,
          { columns: columns("a={b}", "b={a}") },
          { name: "   ", columns: columns("a={b}", "b={a}") },
          { name: "sin columnas" },
          {
            name: "t",
            columns: [
              null,
              { type: "integer", formula: "{b}" },
              { name: " a ", formula: 5 },
              { name: "b", type: 7, formula: "  " },
              { name: "c ", type: "string", formula: "=FOO({b})" },
            ],
          },
        ],
        relations: "none",
      },
      issues: ["t.c: la función FOO no existe en Excel o no está permitida"],
    },
  ])("$label", ({ definition, issues }) => {
    expect(issuesOf(definition)).toEqual(issues);
  });

  it("accepts any function while no catalogue is loaded", () => {
    const definition = { tables: [{ name: "t", columns: columns("c:string=FOO({b})", "b") }] };
    expect(issuesOf(definition, null)).toEqual([]);
  });

  it("reads no definition at all as no issues", () => {
    expect(rules.validate(undefined, catalog)).toEqual([]);
  });

  it("gives each reported cycle's whole path, with the table as named", () => {
    const definition = {
      tables: [
        { name: "t", columns: columns("a={b}", "b={c}", "c={b}", "d={e}", "e={d}") },
        { name: " U ", columns: columns("x={y}+{z}", "y", "z={x}") },
        { name: "v", columns: columns("p={q}", "q") },
      ],
    };
    expect(rules.cycles(definition, catalog)).toEqual([
      { table: "t", columns: ["b", "c", "b"] },
      { table: "U", columns: ["x", "z", "x"] },
    ]);
  });
});

describe("cycle search", () => {
  it.each<[string, [string, string[]][], string[] | null]>([
    [
      "none",
      [
        ["a", ["b"]],
        ["b", []],
      ],
      null,
    ],
    [
      "references to columns without formula are not followed",
      [
        ["a", ["x"]],
        ["b", ["x"]],
      ],
      null,
    ],
    [
      "a long one",
      [
        ["d", ["a"]],
        ["a", ["b"]],
        ["b", ["c"]],
        ["c", ["a"]],
      ],
      ["a", "b", "c", "a"],
    ],
    [
      "references followed in order of use",
      [
        ["a", ["c", "b"]],
        ["b", ["a"]],
        ["c", ["a"]],
      ],
      ["a", "c", "a"],
    ],
    [
      "a finished column is not entered again",
      [
        ["a", ["b"]],
        ["b", []],
        ["c", ["b", "d"]],
        ["d", ["c"]],
      ],
      ["c", "d", "c"],
    ],
  ])("%s", (_, edges, expected) => {
    expect(findCycle(new Map(edges))).toEqual(expected);
  });

  it("finds the circle at the end of a chain longer than the stack is deep", () => {
    // c000000 uses c000001, which uses c000002... and the last two use each other.
    const count = 200_000;
    const name = (n: number) => `c${String(n).padStart(6, "0")}`;
    const edges = new Map<string, string[]>();
    for (let n = 0; n < count; n += 1) {
      edges.set(name(n), [name(n + 1 < count ? n + 1 : n - 1)]);
    }
    expect(findCycle(edges)).toEqual([name(count - 2), name(count - 1), name(count - 2)]);
  });
});
