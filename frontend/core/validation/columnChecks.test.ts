import { describe, expect, it } from "vitest";
import { ValidatorService } from "./ValidatorService";

const validator = new ValidatorService();

describe("adding a column by hand", () => {
  const rows = [{ fieldName: "Precio" }, { fieldName: "cantidad" }];

  it.each([
    ["precio", "Ya existe una fila con ese nombre en esta tabla"],
    ["CANTIDAD", "Ya existe una fila con ese nombre en esta tabla"],
    ["total", null],
  ])("name %s", (name, message) => {
    expect(validator.validateUniqueRowFieldName(name, rows)).toBe(message);
  });

  it.each([
    ["string", null],
    ["integer", null],
    ["decimal", null],
    ["int", "El tipo de campo no es válido"],
    ["String", "El tipo de campo no es válido"],
    [" string", "El tipo de campo no es válido"],
    ["", "El tipo de campo no es válido"],
  ])("type %j", (type, message) => {
    expect(validator.validateRowType(type)).toBe(message);
  });
});
