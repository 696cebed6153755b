import { describe, expect, it } from "vitest";
import { sampleNote } from "./sampleTopics";

describe("the guide's word on the demo sample", () => {
  it.each([
    { names: ["Ventas", "Clientes"], note: null },
    {
      names: ["Ventas (muestra)", "Clientes (muestra)"],
      note: "Son datos de ejemplo (muestra). Carga tu Excel y tus propias tablas aparecerán aquí, aparte.",
    },
    {
      names: ["Ventas (muestra)", "ventas"],
      note: "Los temas (muestra) son datos de ejemplo; tus tablas se guardan aparte.",
    },
    { names: [], note: null },
  ])("$names", ({ names, note }) => {
    expect(sampleNote(names.map((displayName) => ({ displayName })))).toBe(note);
  });
});
