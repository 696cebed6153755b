import { describe, expect, it } from "vitest";
import { renameReferences } from "./formulaRename";

describe("renameReferences", () => {
  it.each([
    ["{precio}*{cantidad}", "{importe}*{cantidad}"],
    ["{ Precio }+1", "{importe}+1"],
    ['IF({precio}>0, "{precio}", "a""{precio}")', 'IF({importe}>0, "{precio}", "a""{precio}")'],
    ["{precio_unitario}+{precio}", "{precio_unitario}+{importe}"],
    ["{precio", "{precio"],
    ["{cantidad}", "{cantidad}"],
  ])("%s", (formula, expected) => {
    expect(renameReferences(formula, "precio", "importe")).toBe(expected);
  });
});
