import { describe, expect, it } from "vitest";
import { exportFileName } from "./fileNames";

describe("export file names", () => {
  it.each([
    ["Ventas por región", "png", "Ventas por región.png"],
    ["Ventas / Compras: 2024?", "csv", "Ventas Compras 2024.csv"],
    ["  ..oculto  ", "svg", "oculto.svg"],
    ["Total. . .", "xlsx", "Total.xlsx"],
    ["a\u0000b\tc", "pdf", "a b c.pdf"],
    ["<>|*", "png", "grafico.png"],
    ["", "pdf", "grafico.pdf"],
    ["x".repeat(300), "png", `${"x".repeat(120)}.png`],
  ])("%j as %s is %j", (title, extension, expected) => {
    expect(exportFileName(title, extension)).toBe(expected);
  });

  it("takes the caller's stand-in for a title with nothing usable", () => {
    expect(exportFileName("///", "pdf", "tablero")).toBe("tablero.pdf");
  });
});
