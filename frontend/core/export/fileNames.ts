// Characters no common file system takes in a name, and control characters.
// eslint-disable-next-line no-control-regex -- control characters are what it removes
const FORBIDDEN = /[<>:"/\\|?*\u0000-\u001F\u007F]/g;
const MAX_STEM = 120;

/**
 * A file name from a title: "Ventas por región" and "png" give "Ventas por región.png".
 * Characters a file system refuses become spaces, runs of spaces one, leading dots and
 * trailing dots or spaces go; "grafico" stands in when nothing is left. The host applies
 * its own rules again: this is what the user is shown and what a browser download asks for.
 */
export function exportFileName(title: string, extension: string, fallback = "grafico"): string {
  const stem = title
    .replace(FORBIDDEN, " ")
    .replace(/\s+/g, " ")
    .trim()
    .replace(/^\.+/, "")
    .slice(0, MAX_STEM)
    .replace(/[. ]+$/, "");
  return `${stem || fallback}.${extension}`;
}
