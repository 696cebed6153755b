import { describe, expect, it } from "vitest";
import { fixRequestText, withSystemReply, withUserReply } from "./assistantHistory";
import type { AiReply } from "./schemaModel";

describe("recording the assistant's answer", () => {
  const cases: { name: string; history: AiReply[]; expected: AiReply[] | null }[] = [
    {
      name: "an empty history starts with the answer",
      history: [],
      expected: [{ systemReply: "Listo", timestamp: 9 }],
    },
    {
      name: "a waiting question gets its answer in place",
      history: [{ userReply: "hola", timestamp: 1 }],
      expected: [{ userReply: "hola", systemReply: "Listo", timestamp: 1 }],
    },
    {
      name: "after an answered entry a new entry is appended",
      history: [{ userReply: "hola", systemReply: "Antes", timestamp: 1 }],
      expected: [
        { userReply: "hola", systemReply: "Antes", timestamp: 1 },
        { systemReply: "Listo", timestamp: 9 },
      ],
    },
    {
      name: "an entry with neither text takes the answer",
      history: [{ timestamp: 1 }],
      expected: [{ systemReply: "Listo", timestamp: 1 }],
    },
    {
      name: "the same answer already recorded changes nothing",
      history: [{ userReply: "hola", systemReply: "Listo", timestamp: 1 }],
      expected: null,
    },
  ];
  it.each(cases)("$name", ({ history, expected }) => {
    const before = structuredClone(history);
    expect(withSystemReply(history, "Listo", 9)).toEqual(expected);
    expect(history).toEqual(before);
  });

  it("appends a question stamped with the time it was sent", () => {
    const history: AiReply[] = [{ systemReply: "Listo", timestamp: 1 }];
    expect(withUserReply(history, "otra", 5)).toEqual([
      { systemReply: "Listo", timestamp: 1 },
      { userReply: "otra", timestamp: 5 },
    ]);
    expect(history).toHaveLength(1);
  });
});

describe("the request to fix a proposal", () => {
  it("lists structural errors before removed formulas, one per line", () => {
    expect(fixRequestText(['La tabla "ventas" ya existe'], ["ventas.total: falta un valor"])).toBe(
      "Corrige estos problemas del esquema y conserva todo lo demás:\n" +
        '- La tabla "ventas" ya existe\n' +
        "- ventas.total: falta un valor",
    );
  });

  it("is not made when nothing is wrong", () => {
    expect(fixRequestText([], [])).toBeNull();
  });
});
