import type { UpdateInfo } from "../../../core/host";

/** The pill's Spanish texts; its icons are drawn beside them, not inside them. */
export const updateTexts = {
  availableLabel: (version: string) => `Actualizar a ${version}`,
  availableTooltip: (info: UpdateInfo) =>
    info.notes !== "" ? info.notes : `Hay una versión nueva de Virelant (${info.version})`,
  downloadingStatus: (version: string, progress: number) =>
    `Descargando versión ${version}: ${progress}%`,
  downloadingLabel: (progress: number) => `Descargando ${progress}%`,
  readyLabel: "Reiniciar para actualizar",
  readyTooltip: "Cierra y vuelve a abrir Virelant con la versión nueva",
  failedLabel: "Reintentar actualización",
} as const;
