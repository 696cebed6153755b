/** Placeholder for a value the page cannot show. */
export const MISSING = "—";

const createdFormat = new Intl.DateTimeFormat("es-PE", { dateStyle: "medium", timeStyle: "short" });

/** The creation date in the Spanish locale, or the missing mark when it is not a valid date. */
export function formatCreatedAt(value: Date | string | null | undefined): string {
  if (value === null || value === undefined) {
    return MISSING;
  }
  const date = value instanceof Date ? value : new Date(value);
  return Number.isNaN(date.getTime()) ? MISSING : createdFormat.format(date);
}

export function joinPermissions(permissions: readonly string[] | null | undefined): string {
  return (permissions ?? []).join(", ");
}
