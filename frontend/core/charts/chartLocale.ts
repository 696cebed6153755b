// The renderer's number and date locales: Spanish as written in Colombia, the way the key
// figures beside the charts write their numbers ("2.000.000", "5.264.012,16"), with
// Spanish month and day names ("ene 2026"). The renderer keeps one locale for the whole
// page: every chart is drawn with these, whichever screen draws it first.

/** A locale definition as d3-format takes it. */
export const NUMBER_LOCALE = {
  decimal: ",",
  thousands: ".",
  grouping: [3],
  currency: ["$", ""],
};

/** A locale definition as d3-time-format takes it. */
export const TIME_LOCALE = {
  dateTime: "%A, %e de %B de %Y, %X",
  date: "%d/%m/%Y",
  time: "%H:%M:%S",
  periods: ["a. m.", "p. m."],
  days: ["domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"],
  shortDays: ["dom", "lun", "mar", "mié", "jue", "vie", "sáb"],
  months: [
    "enero",
    "febrero",
    "marzo",
    "abril",
    "mayo",
    "junio",
    "julio",
    "agosto",
    "septiembre",
    "octubre",
    "noviembre",
    "diciembre",
  ],
  shortMonths: [
    "ene",
    "feb",
    "mar",
    "abr",
    "may",
    "jun",
    "jul",
    "ago",
    "sept",
    "oct",
    "nov",
    "dic",
  ],
};

/** The embedding options that give the renderer these locales. */
export const SPANISH_CHART_LOCALE = {
  formatLocale: NUMBER_LOCALE,
  timeFormatLocale: TIME_LOCALE,
} as const;
