import { JobStatus } from "../../../core/jobs";

export type NoticeKind = "success" | "error" | "warning" | "info";

export interface IngestionNotice {
  kind: NoticeKind;
  title: string;
  description: string;
}

const GENERIC_FAILURE = "El procesamiento de los datos falló";

// "[422] invalid_file: detail": a bracketed code, a kind without colons, then the detail,
// which may span lines.
const FAILURE_PATTERN = /^\[(\d+)\] ([^:]+): ([\s\S]+)$/;

/**
 * What a failed job tells the user. Only client-side faults (4xx) carry a detail worth
 * showing; anything else, server faults included, reads as the generic text so that
 * internal messages never reach the screen.
 */
export function ingestionFailureText(message: unknown): string {
  if (typeof message !== "string") {
    return GENERIC_FAILURE;
  }
  const match = FAILURE_PATTERN.exec(message.trim());
  const code = match?.[1];
  const detail = match?.[3];
  return code !== undefined && detail !== undefined && code.startsWith("4")
    ? detail
    : GENERIC_FAILURE;
}

function trimmedText(message: unknown): string {
  return typeof message === "string" ? message.trim() : "";
}

/** The tracker's notice for an accepted status, or null for a status it does not announce. */
export function trackerNotice(
  status: string,
  fileName: string,
  message?: unknown,
): IngestionNotice | null {
  const text = trimmedText(message);
  switch (status) {
    case JobStatus.PROCESSING:
      return {
        kind: "info",
        title: "Procesando archivo",
        description: `Estamos cargando ${fileName}.`,
      };
    case JobStatus.COMPLETED:
      return {
        kind: "success",
        title: "Carga de datos completada",
        description:
          text !== ""
            ? `${fileName} ya está en tu modelo de datos. ${text}`
            : `${fileName} ya está en tu modelo de datos y listo para consultar.`,
      };
    case JobStatus.RETRYING:
      return {
        kind: "warning",
        title: "Reintentando la carga",
        description: `${fileName}: ${text !== "" ? text : "Volvemos a intentarlo en unos minutos."}`,
      };
    case JobStatus.NEEDS_REVIEW:
      return {
        kind: "warning",
        title: "Tu archivo necesita revisión",
        // The backend says what the review asks: a header row or the columns.
        description:
          text !== ""
            ? text
            : `Elige cómo completar las columnas de ${fileName} para continuar la carga.`,
      };
    case JobStatus.FAILED:
      return {
        kind: "error",
        title: "Error al cargar datos",
        description: ingestionFailureText(message),
      };
    default:
      return null;
  }
}

/**
 * The notice of a live ingestion event whose upload no tracker announces: the job ended,
 * or waits for a review, somewhere this screen did not start or no longer follows.
 */
export function untrackedEventNotice(status: string, message?: unknown): IngestionNotice | null {
  switch (status) {
    case JobStatus.NEEDS_REVIEW:
      return {
        kind: "warning",
        title: "Un archivo necesita revisión",
        description: "Revísalo en Cargar mi archivo para continuar la carga.",
      };
    case JobStatus.COMPLETED: {
      const text = trimmedText(message);
      return {
        kind: "success",
        title: "Carga de datos completada",
        description:
          text !== "" ? text : "Los datos ya están en tu modelo y listos para consultar.",
      };
    }
    case JobStatus.FAILED:
      return {
        kind: "error",
        title: "Error al cargar datos",
        description: ingestionFailureText(message),
      };
    default:
      return null;
  }
}

/**
 * The loader's word on the demo sample: its tables are marked in their names and what the
 * user loads never joins them.
 */
export const SAMPLE_APART_TEXT =
  "Los datos de ejemplo llevan «(muestra)» en su nombre; lo que cargues se guarda aparte, en tus propias tablas.";
