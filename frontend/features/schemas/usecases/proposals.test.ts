import { describe, expect, it } from "vitest";
import {
  canvasEdgesAtom,
  canvasNodesAtom,
  formulaCatalogAtom,
  pendingProposalAtom,
  proposalErrorAtom,
  proposalStatusAtom,
  proposalStreamAtom,
} from "../state/designerAtoms";
import { canvasToDefinition } from "../domain/canvasToDefinition";
import { definitionToCanvas } from "../domain/definitionToCanvas";
import type { FormulaFunction, SchemaDefinition, UncheckedDefinition } from "../domain/schemaModel";
import { relationEdge, rows, tableNode } from "../testing/canvas";
import { schemaHarness } from "../testing/schemaHarness";

const col = (name: string, type = "decimal", formula?: string) =>
  formula === undefined ? { name, type } : { name, type, formula };

describe("starting a proposal", () => {
  it("does nothing for a blank request", async () => {
    const { executors, cloud, store } = schemaHarness();
    store.set(proposalStatusAtom, "completed");
    await executors.proposeSchemaExecutor.execute("   ");
    expect(cloud.sent).toEqual([]);
    expect(store.get(proposalStatusAtom)).toBe("completed");
  });

  it.each<[string, boolean, SchemaDefinition | undefined, unknown]>([
    ["an empty canvas sends no schema", false, undefined, undefined],
    [
      "the canvas is sent as a definition",
      true,
      undefined,
      canvasToDefinition([tableNode("a", "clientes", rows("id:integer"))], []),
    ],
    [
      "a given definition replaces the canvas",
      true,
      { tables: [{ name: "otra", columns: [] }], relations: [] },
      { tables: [{ name: "otra", columns: [] }], relations: [] },
    ],
    [
      "a given definition without tables is not sent",
      true,
      { tables: [], relations: [] },
      undefined,
    ],
  ])("%s", async (_, withCanvas, given, currentSchema) => {
    const { executors, cloud, store } = schemaHarness();
    if (withCanvas) {
      store.set(canvasNodesAtom, [tableNode("a", "clientes", rows("id:integer"))]);
    }
    store.set(proposalStreamAtom, "anterior");
    store.set(proposalErrorAtom, "anterior");
    await executors.proposeSchemaExecutor.execute("  crea ventas ", given);
    expect(cloud.sent).toEqual([
      {
        method: "POST",
        path: "/dataloader/schemas/proposal",
        body:
          currentSchema === undefined
            ? { promptQuery: "crea ventas" }
            : { promptQuery: "crea ventas", currentSchema },
      },
    ]);
    expect(store.get(proposalStatusAtom)).toBe("processing");
    expect(store.get(proposalStreamAtom)).toBe("");
    expect(store.get(proposalErrorAtom)).toBeNull();
  });

  it.each([
    ["the error's message", "Servicio no disponible"],
    ["a general message when the error has none", ""],
  ])("records a failure to start with %s and rethrows it", async (_, message) => {
    const { executors, cloud, store } = schemaHarness();
    cloud.client.addRequestInterceptor({
      onFulfilled: () => {
        throw new Error(message);
      },
    });
    await expect(executors.proposeSchemaExecutor.execute("crea ventas")).rejects.toThrow();
    expect(store.get(proposalStatusAtom)).toBe("failed");
    expect(store.get(proposalErrorAtom)).toBe(message || "No se pudo iniciar la propuesta");
  });
});

describe("checking a proposal", () => {
  it("removes the formula of a cycle's first column and keeps the other", () => {
    const { executors } = schemaHarness();
    const proposal = {
      tables: [
        { name: "t", columns: [col("a", "decimal", "{b}+1"), col("b", "decimal", "{a}+1")] },
      ],
    };
    const result = executors.validateSchemaProposalExecutor.execute(proposal);
    expect(result).toEqual({
      isValid: true,
      errors: [],
      warnings: [
        { field: "formula.t.a", message: "t.a: las fórmulas forman un ciclo (a -> b -> a)" },
      ],
      schema: { tables: [{ name: "t", columns: [col("a"), col("b", "decimal", "{a}+1")] }] },
    });
  });

  it("strips every failing formula of a sound structure", () => {
    const { executors } = schemaHarness();
    const proposal = {
      tables: [
        {
          name: " Ventas ",
          columns: [
            col("id", "integer", "{x}"),
            col("x", "decimal", "1+2"),
            col("y", "decimal", "{x}&{x}"),
          ],
        },
      ],
      relations: [],
    };
    const result = executors.validateSchemaProposalExecutor.execute(proposal);
    expect(result.isValid).toBe(true);
    expect(result.warnings.map((warning) => warning.field)).toEqual([
      "formula.Ventas.id",
      "formula.Ventas.x",
      "formula.Ventas.y",
    ]);
    expect(result.warnings[0]?.message).toBe(
      "Ventas.id: la clave primaria se numera sola, no puede tener fórmula",
    );
    expect(result.schema.tables[0]?.columns).toEqual([col("id", "integer"), col("x"), col("y")]);
    // The received definition is not changed.
    expect(proposal.tables[0]?.columns[1]).toEqual(col("x", "decimal", "1+2"));
  });

  it("runs again until a later cycle of the same table is gone too", () => {
    const { executors } = schemaHarness();
    const proposal = {
      tables: [
        {
          name: "t",
          columns: [
            col("a", "decimal", "{b}"),
            col("b", "decimal", "{a}"),
            col("c", "decimal", "{d}"),
            col("d", "decimal", "{c}"),
          ],
        },
      ],
      relations: [],
    };
    const result = executors.validateSchemaProposalExecutor.execute(proposal);
    expect(result.warnings.map((warning) => warning.message)).toEqual([
      "t.a: las fórmulas forman un ciclo (a -> b -> a)",
      "t.c: las fórmulas forman un ciclo (c -> d -> c)",
    ]);
    expect(result.schema.tables[0]?.columns.map((column) => column.formula)).toEqual([
      undefined,
      "{a}",
      undefined,
      "{c}",
    ]);
  });

  it("stops after five passes and leaves what is still failing", () => {
    const { executors } = schemaHarness();
    // Six two-column cycles in one table: one is found per pass.
    const columns = Array.from({ length: 6 }, (_, i) => [
      col(`p${i}`, "decimal", `{q${i}}`),
      col(`q${i}`, "decimal", `{p${i}}`),
    ]).flat();
    const result = executors.validateSchemaProposalExecutor.execute({
      tables: [{ name: "t", columns }],
      relations: [],
    });
    expect(result.warnings).toHaveLength(5);
    const left = result.schema.tables[0]!.columns.filter((column) => column.formula !== undefined);
    expect(left.map((column) => column.name)).toEqual(["q0", "q1", "q2", "q3", "q4", "p5", "q5"]);
  });

  it.each<[string, UncheckedDefinition, string[]]>([
    ["no tables", { tables: [], relations: [{ from_table: "a" }] }, ["tables"]],
    ["tables missing", {}, ["tables"]],
    [
      "malformed tables and columns",
      {
        tables: [
          { columns: [col("a", "decimal", "{b}")] },
          { name: "t", columns: [{ type: "decimal", formula: "{x}" }, col("x", "decimal", "{x}")] },
          { name: "u" },
        ],
      },
      ["table.name", "column.t"],
    ],
  ])("reports the structure and does not throw: %s", (_, proposal, fields) => {
    const { executors } = schemaHarness();
    const result = executors.validateSchemaProposalExecutor.execute(proposal);
    expect(result.isValid).toBe(false);
    expect(result.errors.map((error) => error.field)).toEqual(fields);
  });

  it("uses the catalogue held at the moment of the check", () => {
    const { executors, store } = schemaHarness();
    const proposal = {
      tables: [{ name: "t", columns: [col("a"), col("b", "decimal", "FOO({a})")] }],
    };
    expect(executors.validateSchemaProposalExecutor.execute(proposal).warnings).toEqual([]);
    const sum: FormulaFunction = {
      name: "SUM",
      aliases: ["SUMA"],
      category: "math",
      returns: "number",
      minArgs: 1,
      maxArgs: -1,
      description: "",
    };
    store.set(formulaCatalogAtom, [sum]);
    expect(executors.validateSchemaProposalExecutor.execute(proposal).warnings).toEqual([
      {
        field: "formula.t.b",
        message: "t.b: la función FOO no existe en Excel o no está permitida",
      },
    ]);
  });
});

describe("schema formulas of a canvas", () => {
  it("reads the canvas as a definition, relations included", () => {
    const { executors } = schemaHarness();
    const nodes = [
      tableNode("c", "clientes", rows("id:integer", "n:decimal")),
      tableNode(
        "p",
        "pedidos",
        rows("id:integer", "cliente_id:integer={id}", "total:decimal={total}"),
      ),
    ];
    expect(
      executors.validateSchemaFormulasExecutor.executeForCanvas(nodes, [relationEdge("p", "c")]),
    ).toEqual([
      {
        table: "pedidos",
        column: "cliente_id",
        message: "una columna de relación se elige de una lista, no puede tener fórmula",
      },
      {
        table: "pedidos",
        column: "total",
        message: 'la columna "total" no puede usarse a sí misma',
      },
    ]);
  });
});

describe("the outcome of a proposal", () => {
  it("shows a completed proposal on the canvas, checked, and asks for review", () => {
    const { executors, store, shown } = schemaHarness();
    store.set(proposalStatusAtom, "processing");
    store.set(proposalErrorAtom, "viejo");
    const proposal = {
      tables: [
        { name: "t", columns: [col("a", "decimal", "{b}+1"), col("b", "decimal", "{a}+1")] },
      ],
      relations: [],
    };

    executors.acceptSchemaProposal(proposal, ["agregué la clave id"]);

    const checked = {
      tables: [{ name: "t", columns: [col("a"), col("b", "decimal", "{a}+1")] }],
      relations: [],
    };
    const canvas = definitionToCanvas(checked);
    expect(store.get(pendingProposalAtom)).toEqual({
      schema: checked,
      ...canvas,
      warnings: ["t.a: las fórmulas forman un ciclo (a -> b -> a)"],
      fixes: ["agregué la clave id"],
      original: proposal,
    });
    expect(store.get(canvasNodesAtom)).toEqual(canvas.nodes);
    expect(store.get(canvasEdgesAtom)).toEqual(canvas.edges);
    expect(store.get(proposalStatusAtom)).toBe("completed");
    expect(store.get(proposalErrorAtom)).toBeNull();
    expect(shown).toEqual([
      ["success", "Esquema propuesto", "Revisa y acepta el esquema propuesto"],
    ]);
  });

  it("reads a proposal that is not an object as one without tables", () => {
    const { executors, store } = schemaHarness();
    executors.acceptSchemaProposal("nada", []);
    expect(store.get(pendingProposalAtom)).toMatchObject({
      nodes: [],
      edges: [],
      original: "nada",
    });
    expect(store.get(proposalStatusAtom)).toBe("completed");
  });

  it.each([
    ["its message", "El modelo no respondió", "El modelo no respondió"],
    ["a general message when empty", "", "La IA no pudo proponer el esquema"],
  ])("records a failure with %s", (_, message, expected) => {
    const { executors, store, shown } = schemaHarness();
    store.set(proposalStatusAtom, "processing");
    executors.failSchemaProposal(message);
    expect(store.get(proposalStatusAtom)).toBe("failed");
    expect(store.get(proposalErrorAtom)).toBe(expected);
    expect(shown).toEqual([["error", "Error en la propuesta", expected]]);
  });
});
