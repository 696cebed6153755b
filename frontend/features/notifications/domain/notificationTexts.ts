import { NotificationType } from "../../../core/jobs";

/** Labels of the known types; an unknown type gets the neutral label. */
export const TYPE_LABELS: Readonly<Record<string, string>> = {
  [NotificationType.INGESTION]: "Carga de datos",
  [NotificationType.CHART_GENERATION]: "Gráficos",
  [NotificationType.SCHEMA_PROPOSAL]: "Diseño de esquema",
  [NotificationType.LOADER_TEMPLATE]: "Plantilla Excel",
};

export const NEUTRAL_TYPE_LABEL = "Notificación";

export function typeLabel(type: string): string {
  return Object.hasOwn(TYPE_LABELS, type) ? (TYPE_LABELS[type] as string) : NEUTRAL_TYPE_LABEL;
}

export function scopeLabel(scope: string): string {
  return scope === "tenant" ? "Organización" : "Solo tú";
}

const dayAndMonth = new Intl.DateTimeFormat("es-PE", { day: "numeric", month: "short" });

/**
 * How long ago `updatedAt` was, in the panel's words: a moment, minutes, hours, or past a
 * day the date as day and abbreviated month. Empty for a text that is not a date.
 */
export function relativeTime(updatedAt: string, now: number): string {
  const time = Date.parse(updatedAt);
  if (Number.isNaN(time)) {
    return "";
  }
  const seconds = Math.max(0, Math.round((now - time) / 1000));
  if (seconds < 60) {
    return "hace un momento";
  }
  const minutes = Math.round(seconds / 60);
  if (minutes < 60) {
    return `hace ${minutes} min`;
  }
  const hours = Math.round(minutes / 60);
  if (hours < 24) {
    return `hace ${hours} h`;
  }
  return dayAndMonth.format(time);
}

/** How long the job took, or null unless both ends are known dates. */
export function jobDuration(startedAt?: string, finishedAt?: string): string | null {
  if (startedAt === undefined || finishedAt === undefined) {
    return null;
  }
  const [start, end] = [Date.parse(startedAt), Date.parse(finishedAt)];
  if (Number.isNaN(start) || Number.isNaN(end)) {
    return null;
  }
  const seconds = Math.max(0, Math.round((end - start) / 1000));
  if (seconds < 60) {
    return `${seconds} s`;
  }
  return `${Math.floor(seconds / 60)} min ${seconds % 60} s`;
}

/** "Notificaciones", with the unread count when there is any. */
export function bellLabel(unread: number): string {
  return unread > 0 ? `Notificaciones (${unread} sin leer)` : "Notificaciones";
}

export function badgeText(unread: number): string | null {
  if (unread <= 0) {
    return null;
  }
  return unread > 99 ? "99+" : String(unread);
}
