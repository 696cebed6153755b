import { formatFileSize } from "../../../core/validation/fileCheck";
import type { IngestionLimits } from "./ingestionLimits";
import { formatCount } from "./spanishNumbers";

/** ".xlsx, .xls · máx. 25 MB"; without a size limit there is no maximum to name. */
export function acceptedFilesText(extensions: readonly string[], maxFileBytes: number): string {
  const list = extensions.join(", ");
  return maxFileBytes > 0 ? `${list} · máx. ${formatFileSize(maxFileBytes)}` : list;
}

/** "Hasta 100.000 filas por hoja, 200.000 en total y 20 hojas". */
export function rowLimitsText(limits: IngestionLimits): string {
  return (
    `Hasta ${formatCount(limits.maxRowsPerSheet)} filas por hoja, ` +
    `${formatCount(limits.maxTotalRows)} en total y ${limits.maxSheets} hojas`
  );
}
