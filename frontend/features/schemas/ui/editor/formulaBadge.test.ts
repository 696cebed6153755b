import { describe, expect, it } from "vitest";
import { formulaBadge } from "./formulaBadge";

const issue = { table: "t", column: "c", message: "la columna {x} no existe en esta tabla" };

describe("formulaBadge", () => {
  it.each([
    [{ fieldName: "c", type: "decimal", formula: "{x}+1" }, issue, false, "error"],
    [{ fieldName: "c", type: "decimal", formula: "{x}+1" }, issue, true, "error"],
    [{ fieldName: "c", type: "decimal", formula: "{a}*2" }, undefined, false, "formula"],
    [{ fieldName: "c", type: "decimal", formula: "{a}*2" }, undefined, true, "formula"],
    [{ fieldName: "c", type: "decimal" }, undefined, false, "empty"],
    [{ fieldName: "c", type: "decimal" }, undefined, true, null],
  ] as const)("%j with issue %j, read-only %s: %s", (row, found, readOnly, tone) => {
    const badge = formulaBadge(row, found, readOnly);
    expect(badge?.tone ?? null).toBe(tone);
    const labels = {
      error: "Fórmula con error: la columna {x} no existe en esta tabla",
      formula: "Fórmula: {a}*2",
      empty: "Agregar fórmula",
    };
    expect(badge?.label).toBe(tone === null ? undefined : labels[tone]);
  });
});
