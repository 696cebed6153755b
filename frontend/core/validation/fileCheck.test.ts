import { describe, expect, it } from "vitest";
import { formatFileSize, validateFile } from "./fileCheck";
import { ValidatorService } from "./ValidatorService";

const XLSX = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
const XLS = "application/vnd.ms-excel";
// The default upload limit, 25 MB.
const LIMIT = 26_214_400;
const TYPE_MESSAGE = "Solo se permiten archivos: .xlsx, .xls";

describe("formatFileSize", () => {
  it.each([
    [26_214_400, "25 MB"],
    [31_981_568, "30.5 MB"],
    [26_214_401, "25 MB"],
    [0, "0 MB"],
    [1_048_576 * 1.25, "1.3 MB"],
    [1_048_576 * 0.04, "0 MB"],
    [1_048_576 * 99.96, "100 MB"],
  ])("%i bytes read %s", (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });
});

describe("validateFile", () => {
  it.each([
    ["an upper-case extension", "INFORME.XLSX", "", 10, LIMIT, null],
    [".xls with an empty type", "datos.xls", "", 10, LIMIT, null],
    [
      "a right extension with an unknown type",
      "a.xlsx",
      "application/octet-stream",
      10,
      LIMIT,
      null,
    ],
    ["another extension with an Excel type", "datos.csv", XLS, 10, LIMIT, null],
    ["another extension with the .xlsx type", "datos", XLSX, 10, LIMIT, null],
    ["another extension with its own type", "datos.csv", "text/csv", 10, LIMIT, TYPE_MESSAGE],
    ["a name without a dot", "xlsx", "", 10, LIMIT, TYPE_MESSAGE],
    ["a dot inside the extension", "libro.xlsx.pdf", "application/pdf", 10, LIMIT, TYPE_MESSAGE],
    ["an empty file without a size limit", "vacio.xlsx", XLSX, 0, 0, "El archivo está vacío"],
    ["a wrong type before emptiness", "vacio.txt", "text/plain", 0, LIMIT, TYPE_MESSAGE],
    ["30 MB without a size limit", "grande.xlsx", XLSX, 30 * 1_048_576, 0, null],
    ["a negative limit, no limit either", "grande.xlsx", XLSX, 30 * 1_048_576, -1, null],
    ["exactly the limit", "justo.xlsx", XLSX, LIMIT, LIMIT, null],
    [
      "one byte over the limit",
      "justo.xlsx",
      XLSX,
      LIMIT + 1,
      LIMIT,
      "El archivo pesa 25 MB y el máximo por carga es 25 MB. Divídelo en varios archivos.",
    ],
    [
      "30.5 MB under the default limit",
      "grande.xlsx",
      XLSX,
      31_981_568,
      LIMIT,
      "El archivo pesa 30.5 MB y el máximo por carga es 25 MB. Divídelo en varios archivos.",
    ],
  ])("%s", (_label, name, type, size, limit, expected) => {
    expect(validateFile({ name, type, size }, limit)).toBe(expected);
  });
});

describe("ValidatorService", () => {
  it("hands out a copy of the accepted extensions", () => {
    const service = new ValidatorService();
    const list = service.allowedExtensions;
    expect(list).toEqual([".xlsx", ".xls"]);
    list.push(".csv");
    expect(service.allowedExtensions).toEqual([".xlsx", ".xls"]);
    expect(service.validateFile({ name: "a.csv", type: "", size: 1 }, 0)).toBe(TYPE_MESSAGE);
  });

  it.each([
    [
      "another table with the name in other case",
      "ventas",
      "t2",
      "Ya existe una tabla con ese nombre",
    ],
    ["only the current table with the name", "Ventas", "t1", null],
    ["a new name", "Compras", "t1", null],
  ])("validateUniqueHeaderTable: %s", (_label, name, currentId, expected) => {
    const tables = [
      { id: "t1", data: { headerTable: "VENTAS" } },
      { id: "t2", data: { headerTable: "Clientes" } },
    ];
    expect(new ValidatorService().validateUniqueHeaderTable(name, tables, currentId)).toBe(
      expected,
    );
  });
});
