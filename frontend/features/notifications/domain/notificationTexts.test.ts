import { describe, expect, it } from "vitest";
import {
  badgeText,
  bellLabel,
  jobDuration,
  relativeTime,
  scopeLabel,
  typeLabel,
} from "./notificationTexts";

const NOW = Date.parse("2024-05-20T12:00:00.000Z");
const ago = (seconds: number) => new Date(NOW - seconds * 1000).toISOString();

describe("relativeTime", () => {
  it.each([
    ["just now", ago(0), "hace un momento"],
    ["a time slightly ahead of the clock", ago(-30), "hace un momento"],
    ["59.4 seconds, rounded down", ago(59.4), "hace un momento"],
    ["59.5 seconds, rounded up to a minute", ago(59.5), "hace 1 min"],
    ["89 seconds", ago(89), "hace 1 min"],
    ["90 seconds", ago(90), "hace 2 min"],
    ["59 minutes 29 seconds", ago(59 * 60 + 29), "hace 59 min"],
    ["59 minutes 30 seconds, which rounds to an hour", ago(59 * 60 + 30), "hace 1 h"],
    ["23 hours 29 minutes", ago(23 * 3600 + 29 * 60), "hace 23 h"],
    ["23 hours 30 minutes, past a day", ago(23 * 3600 + 30 * 60), "19 may"],
    ["a date months back", "2024-01-05T15:00:00.000Z", "5 ene"],
    ["a text that is no date", "ayer", ""],
  ])("%s", (_label, updatedAt, expected) => {
    // Abbreviated months may or may not carry a dot, depending on the locale data.
    expect(relativeTime(updatedAt, NOW).replace(".", "")).toBe(expected);
  });
});

describe("jobDuration", () => {
  const start = "2024-05-20T10:00:00.000Z";
  const after = (seconds: number) => new Date(Date.parse(start) + seconds * 1000).toISOString();
  it.each([
    ["zero", start, start, "0 s"],
    ["an end before the start", start, after(-5), "0 s"],
    ["59.4 seconds", start, after(59.4), "59 s"],
    ["59.5 seconds, rounded up to a minute", start, after(59.5), "1 min 0 s"],
    ["a minute and five seconds", start, after(65), "1 min 5 s"],
    ["over an hour, in minutes", start, after(3725), "62 min 5 s"],
    ["no start", undefined, after(10), null],
    ["no end", start, undefined, null],
    ["an end that is no date", start, "luego", null],
  ])("%s", (_label, startedAt, finishedAt, expected) => {
    expect(jobDuration(startedAt, finishedAt)).toBe(expected);
  });
});

describe("labels", () => {
  it.each([
    [0, "Notificaciones", null],
    [1, "Notificaciones (1 sin leer)", "1"],
    [99, "Notificaciones (99 sin leer)", "99"],
    [100, "Notificaciones (100 sin leer)", "99+"],
    [120, "Notificaciones (120 sin leer)", "99+"],
  ])("%i unread: %s with badge %s", (unread, label, badge) => {
    expect(bellLabel(unread)).toBe(label);
    expect(badgeText(unread)).toBe(badge);
  });

  it.each([
    ["ingestion", "Carga de datos"],
    ["chart_generation", "Gráficos"],
    ["schema_proposal", "Diseño de esquema"],
    ["loader_template", "Plantilla Excel"],
    ["dashboard_export", "Notificación"],
    ["toString", "Notificación"],
  ])("type %s is labelled %s", (type, label) => {
    expect(typeLabel(type)).toBe(label);
  });

  it.each([
    ["tenant", "Organización"],
    ["user", "Solo tú"],
    ["", "Solo tú"],
  ])("scope %j is %s", (scope, label) => {
    expect(scopeLabel(scope)).toBe(label);
  });
});
