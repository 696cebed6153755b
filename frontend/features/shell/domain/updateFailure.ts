// The host reports an update failure in English, with the detail a developer needs
// ("updater: the signature of version 0.1.1 does not verify"). The user is told, in
// Spanish, what kind of failure it was and what it means for them; the log keeps the
// host's text.

export type UpdateStep = "install" | "restart";

const KINDS: readonly { pattern: RegExp; text: string }[] = [
  {
    pattern: /no space left|disk quota/i,
    text: "No hay espacio suficiente en el disco para instalar la actualización.",
  },
  {
    pattern: /permission denied|read-only file system|operation not permitted/i,
    text: "Virelant no tiene permiso para reemplazar sus archivos. Pide ayuda a quien administra este equipo.",
  },
  {
    pattern: /does not verify|invalid public key|the download has \d+ bytes|larger than announced/i,
    text: "El archivo descargado no pasó la verificación de seguridad y no se instaló. Inténtalo más tarde.",
  },
  {
    pattern: /cannot write the (download|update)/i,
    text: "No se pudo guardar la actualización en el disco. Revisa que haya espacio libre.",
  },
  {
    pattern: /invalid feed/i,
    text: "El servidor de actualizaciones respondió con datos no válidos. Inténtalo más tarde.",
  },
  {
    pattern:
      /request failed|unexpected status|cannot start a transfer|cannot read the feed|non-https/i,
    text: "No se pudo conectar con el servidor de actualizaciones. Revisa tu conexión e inténtalo de nuevo.",
  },
  { pattern: /transfer cancelled/i, text: "La descarga se interrumpió. Inténtalo de nuevo." },
  { pattern: /already being installed/i, text: "Ya se está instalando una actualización." },
  { pattern: /no newer version/i, text: "No hay una versión más nueva para instalar." },
  {
    pattern: /no update has been installed/i,
    text: "Todavía no se instaló ninguna actualización. Vuelve a descargarla.",
  },
];

const FALLBACK: Readonly<Record<UpdateStep, string>> = {
  install: "No se pudo descargar la actualización. Inténtalo de nuevo.",
  restart: "No se pudo abrir la versión nueva. Cierra y vuelve a abrir Virelant.",
};

/** The Spanish sentence for a failed step of the update, by the kind of failure. */
export function updateFailureText(failure: unknown, step: UpdateStep): string {
  const detail = failure instanceof Error ? failure.message : "";
  return KINDS.find(({ pattern }) => pattern.test(detail))?.text ?? FALLBACK[step];
}
