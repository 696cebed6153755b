// The texts of a saved chart's card and viewer. Clocks are passed in, so the same instant
// always reads the same.

/** "1 gráfico", "3 gráficos". */
export function chartCountText(count: number): string {
  return `${count} ${count === 1 ? "gráfico" : "gráficos"}`;
}

const STEPS: readonly [unit: Intl.RelativeTimeFormatUnit, limit: number][] = [
  ["second", 60],
  ["minute", 60],
  ["hour", 24],
  ["day", 30],
];

const relative = new Intl.RelativeTimeFormat("es", { numeric: "auto" });
const shortDate = new Intl.DateTimeFormat("es-PE", {
  day: "2-digit",
  month: "short",
  year: "numeric",
});
const longDateShortTime = new Intl.DateTimeFormat("es-PE", {
  dateStyle: "long",
  timeStyle: "short",
});

function parsed(iso: string): number | null {
  const time = Date.parse(iso);
  return Number.isNaN(time) ? null : time;
}

/**
 * When a saved chart was made, relative to `now` ("hace 5 segundos", "ayer", "hace 3
 * horas"); from 30 days on, its date ("02 may 2024"). An unreadable date gives "".
 */
export function relativeTimeText(createdAt: string, now: number = Date.now()): string {
  const time = parsed(createdAt);
  if (time === null) {
    return "";
  }
  let value = Math.round((time - now) / 1000);
  for (const [unit, limit] of STEPS) {
    if (Math.abs(value) < limit) {
      return relative.format(value, unit);
    }
    value = Math.round(value / limit);
  }
  return shortDate.format(time);
}

/** The creation date and time the viewer shows after "Guardado el"; "" when unreadable. */
export function savedAtText(createdAt: string): string {
  const time = parsed(createdAt);
  return time === null ? "" : longDateShortTime.format(time);
}
