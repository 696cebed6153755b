import { describe, expect, it } from "vitest";
import { updateFailureText, type UpdateStep } from "./updateFailure";

const UNREACHABLE =
  "No se pudo conectar con el servidor de actualizaciones. Revisa tu conexión e inténtalo de nuevo.";
const UNVERIFIED =
  "El archivo descargado no pasó la verificación de seguridad y no se instaló. Inténtalo más tarde.";
const NO_SPACE = "No hay espacio suficiente en el disco para instalar la actualización.";
const INSTALL_FAILED = "No se pudo descargar la actualización. Inténtalo de nuevo.";
const RESTART_FAILED = "No se pudo abrir la versión nueva. Cierra y vuelve a abrir Virelant.";

describe("updateFailureText", () => {
  // The host's messages as it words them, wrapping included.
  it.each<[string, unknown, UpdateStep, string]>([
    [
      "the server cannot be reached",
      new Error("updater: download failed: updater: request failed: Couldn't resolve host name"),
      "install",
      UNREACHABLE,
    ],
    [
      "the server answers badly",
      new Error("updater: unexpected status 503"),
      "install",
      UNREACHABLE,
    ],
    [
      "the signature does not verify",
      new Error("updater: the signature of version 0.1.1 does not verify"),
      "install",
      UNVERIFIED,
    ],
    [
      "the download is cut short",
      new Error("updater: the download has 10 bytes, the feed announced 20"),
      "install",
      UNVERIFIED,
    ],
    [
      "the disk is full",
      new Error("updater: cannot write the update: no space left on device"),
      "install",
      NO_SPACE,
    ],
    [
      "the folder cannot be written",
      new Error('updater: cannot replace "/opt/virelant/virelant": permission denied'),
      "install",
      "Virelant no tiene permiso para reemplazar sus archivos. Pide ayuda a quien administra este equipo.",
    ],
    [
      "the feed is not valid",
      new Error("updater: invalid feed: missing signature"),
      "install",
      "El servidor de actualizaciones respondió con datos no válidos. Inténtalo más tarde.",
    ],
    [
      "nothing newer is offered",
      new Error("updater: no newer version to install"),
      "install",
      "No hay una versión más nueva para instalar.",
    ],
    ["an unknown failure of the download", new Error("updater: boom"), "install", INSTALL_FAILED],
    ["no error at all", undefined, "install", INSTALL_FAILED],
    [
      "an unknown failure of the restart",
      new Error("updater: cannot start x"),
      "restart",
      RESTART_FAILED,
    ],
    [
      "a restart before any install",
      new Error("updater: no update has been installed"),
      "restart",
      "Todavía no se instaló ninguna actualización. Vuelve a descargarla.",
    ],
  ])("%s", (_, failure, step, text) => {
    expect(updateFailureText(failure, step)).toBe(text);
  });
});
