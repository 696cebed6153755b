import { describe, expect, it } from "vitest";
import { JobStatus } from "../../../core/jobs";
import { ingestionFailureText, trackerNotice, untrackedEventNotice } from "./ingestionTexts";
import { ALLOWED_TRANSITIONS, canTransition } from "./transitions";

const GENERIC = "El procesamiento de los datos falló";
const ALL = Object.values(JobStatus);

describe("transition table", () => {
  // Every pair of statuses: what may follow is listed, everything else (itself included)
  // is refused.
  const allowed: Record<string, string[]> = {
    PENDING: ["PROCESSING", "RETRYING", "NEEDS_REVIEW", "COMPLETED", "FAILED"],
    PROCESSING: ["RETRYING", "NEEDS_REVIEW", "COMPLETED", "FAILED"],
    RETRYING: ["PROCESSING", "NEEDS_REVIEW", "COMPLETED", "FAILED"],
    NEEDS_REVIEW: [],
    COMPLETED: [],
    FAILED: [],
  };
  const pairs = ALL.flatMap((from) =>
    ALL.map((to) => [from, to, allowed[from]?.includes(to) ?? false] as const),
  );

  it.each(pairs)("%s → %s allowed: %s", (from, to, expected) => {
    expect(canTransition(from, to)).toBe(expected);
  });

  it.each([
    ["an unknown next status", "PENDING", "DONE"],
    ["an unknown current status", "QUEUED", "PROCESSING"],
    ["a lower-case status", "PENDING", "processing"],
    ["a name of the object prototype", "constructor", "PROCESSING"],
  ])("refuses %s", (_label, from, to) => {
    expect(canTransition(from, to)).toBe(false);
  });

  it("lists exactly the six statuses", () => {
    expect(Object.keys(ALLOWED_TRANSITIONS).sort()).toEqual([...ALL].sort());
  });
});

describe("ingestionFailureText", () => {
  it.each([
    [
      "a 422 with kind and detail",
      "[422] invalid_file: El archivo no es un libro.",
      "El archivo no es un libro.",
    ],
    ["spaces around it", "  [409] review_cancelled: Cancelada.  ", "Cancelada."],
    [
      "a detail over lines",
      "[422] too_many_rows: Demasiadas filas.\nHoja 2: 300.000",
      "Demasiadas filas.\nHoja 2: 300.000",
    ],
    ["a kind with spaces", "[410] review expired: Venció.", "Venció."],
    ["a server fault", "[500] internal: Falla simulada del procesamiento.", GENERIC],
    ["a 3xx code", "[302] moved: Otro sitio.", GENERIC],
    ["no brackets", "422 invalid_file: El archivo no es un libro.", GENERIC],
    ["no kind", "[422] : detalle", GENERIC],
    ["no detail", "[422] invalid_file: ", GENERIC],
    ["a kind with a colon", "[422] a:b: detalle", GENERIC],
    ["letters in the code", "[42a] x: y", GENERIC],
    ["an empty text", "", GENERIC],
    ["no message", undefined, GENERIC],
    ["a number", 422, GENERIC],
  ])("%s", (_label, message, expected) => {
    expect(ingestionFailureText(message)).toBe(expected);
  });
});

describe("tracker notices", () => {
  it.each([
    ["PENDING", undefined, null],
    ["PROCESSING", "ignorado", ["info", "Procesando archivo", "Estamos cargando v.xlsx."]],
    [
      "COMPLETED",
      "  Se cargaron 12 filas.  ",
      [
        "success",
        "Carga de datos completada",
        "v.xlsx ya está en tu modelo de datos. Se cargaron 12 filas.",
      ],
    ],
    [
      "COMPLETED",
      "   ",
      [
        "success",
        "Carga de datos completada",
        "v.xlsx ya está en tu modelo de datos y listo para consultar.",
      ],
    ],
    [
      "COMPLETED",
      undefined,
      [
        "success",
        "Carga de datos completada",
        "v.xlsx ya está en tu modelo de datos y listo para consultar.",
      ],
    ],
    ["RETRYING", " Red lenta ", ["warning", "Reintentando la carga", "v.xlsx: Red lenta"]],
    [
      "RETRYING",
      "   ",
      ["warning", "Reintentando la carga", "v.xlsx: Volvemos a intentarlo en unos minutos."],
    ],
    [
      "NEEDS_REVIEW",
      undefined,
      [
        "warning",
        "Tu archivo necesita revisión",
        "Elige cómo completar las columnas de v.xlsx para continuar la carga.",
      ],
    ],
    [
      "FAILED",
      "[422] invalid_file: No es Excel.",
      ["error", "Error al cargar datos", "No es Excel."],
    ],
    ["FAILED", "[500] internal: boom", ["error", "Error al cargar datos", GENERIC]],
    ["FAILED", undefined, ["error", "Error al cargar datos", GENERIC]],
  ])("%s with %j", (status, message, expected) => {
    const notice = trackerNotice(status, "v.xlsx", message);
    expect(notice === null ? null : [notice.kind, notice.title, notice.description]).toEqual(
      expected,
    );
  });

  it.each([
    [
      "NEEDS_REVIEW",
      "x",
      [
        "warning",
        "Un archivo necesita revisión",
        "Revísalo en Cargar mi archivo para continuar la carga.",
      ],
    ],
    [
      "COMPLETED",
      "",
      [
        "success",
        "Carga de datos completada",
        "Los datos ya están en tu modelo y listos para consultar.",
      ],
    ],
    [
      "COMPLETED",
      "Se cargaron 3 filas.",
      ["success", "Carga de datos completada", "Se cargaron 3 filas."],
    ],
    [
      "FAILED",
      "[422] empty_workbook: Sin hojas.",
      ["error", "Error al cargar datos", "Sin hojas."],
    ],
    ["PROCESSING", "x", null],
    ["RETRYING", "x", null],
  ])("the untracked event notice for %s", (status, message, expected) => {
    const notice = untrackedEventNotice(status, message);
    expect(notice === null ? null : [notice.kind, notice.title, notice.description]).toEqual(
      expected,
    );
  });
});
