/** Accepted extensions, in the order the messages and the picker list them. */
export const ALLOWED_EXTENSIONS: readonly string[] = Object.freeze([".xlsx", ".xls"]);

export const ACCEPTED_MIME_TYPES: readonly string[] = Object.freeze([
  "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
  "application/vnd.ms-excel",
]);

/** What the check needs of a picked or dropped file (a browser `File` has all three). */
export interface CheckedFile {
  name: string;
  /** As the web view reports it; empty when it does not know. */
  type: string;
  size: number;
}

const BYTES_PER_MB = 1024 * 1024;

/** "30.5 MB": megabytes with at most one decimal, a point as separator, no trailing ".0". */
export function formatFileSize(bytes: number): string {
  const tenths = Math.round((bytes / BYTES_PER_MB) * 10);
  return `${tenths / 10} MB`;
}

/**
 * The part of the name from its last "." on, lower-cased. A name without a "." gives its
 * last character, which never matches an accepted extension.
 */
function extensionOf(name: string): string {
  return name.slice(name.lastIndexOf(".")).toLowerCase();
}

/**
 * The message that keeps a file from being uploaded, or null when it may go. Either the
 * extension or the reported MIME type is enough to accept the type, because web views
 * report spreadsheet types unreliably (often empty, sometimes a generic Excel type for CSV).
 */
export function validateFile(file: CheckedFile, maxFileBytes: number): string | null {
  const extensionOk = ALLOWED_EXTENSIONS.includes(extensionOf(file.name));
  if (!extensionOk && !ACCEPTED_MIME_TYPES.includes(file.type)) {
    return `Solo se permiten archivos: ${ALLOWED_EXTENSIONS.join(", ")}`;
  }
  if (file.size === 0) {
    return "El archivo está vacío";
  }
  if (maxFileBytes > 0 && file.size > maxFileBytes) {
    return (
      `El archivo pesa ${formatFileSize(file.size)} y el máximo por carga es ` +
      `${formatFileSize(maxFileBytes)}. Divídelo en varios archivos.`
    );
  }
  return null;
}
