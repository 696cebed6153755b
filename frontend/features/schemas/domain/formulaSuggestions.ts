import type { ColumnRow, FormulaFunction } from "./schemaModel";

// What the formula editor offers while the user types: the columns of the table after an
// opening brace, the catalogue's functions after the start of a name. Everything is read
// from the text before the caret, so moving the caret back into a name offers it again.

export const MAX_SUGGESTIONS = 8;

/** Where the word being completed starts (the "{" or the name's first letter), and what it asks. */
export type SuggestionContext =
  | { kind: "column"; start: number; query: string }
  | { kind: "function"; start: number; query: string };

export interface Suggestion {
  /** What the list shows: "{name}", "NAME" or "NAME · ALIAS". */
  label: string;
  /** The column's type or the function's description. */
  hint: string;
  /** The text that replaces the word being completed. */
  insert: string;
}

// A letter or "_" then letters, digits, "_" or "." (names such as STDEV.S are one word).
const TRAILING_NAME = /[\p{L}_][\p{L}\p{N}_.]*$/u;

export function suggestionContext(text: string, caret: number): SuggestionContext | null {
  const before = text.slice(0, caret);
  const open = before.lastIndexOf("{");
  if (open >= 0 && !before.includes("}", open)) {
    return { kind: "column", start: open, query: before.slice(open + 1).toLowerCase() };
  }
  const name = TRAILING_NAME.exec(before);
  if (name !== null) {
    return { kind: "function", start: name.index, query: name[0].toUpperCase() };
  }
  return null;
}

/**
 * The suggestions for a context: for a column, the table's other columns whose names
 * contain the query; for a function, the catalogue entries whose name or an alias starts
 * with it, in catalogue order (none until the catalogue is loaded). At most eight.
 */
export function suggestionsFor(
  context: SuggestionContext | null,
  otherColumns: readonly ColumnRow[],
  catalog: readonly FormulaFunction[] | null,
): Suggestion[] {
  if (context === null) {
    return [];
  }
  const { query } = context;
  if (context.kind === "column") {
    return otherColumns
      .filter((row) => row.fieldName.toLowerCase().includes(query))
      .slice(0, MAX_SUGGESTIONS)
      .map((row) => ({
        label: `{${row.fieldName}}`,
        hint: row.type,
        insert: `{${row.fieldName}}`,
      }));
  }
  if (catalog === null || query === "") {
    return [];
  }
  const matches: Suggestion[] = [];
  for (const entry of catalog) {
    if (matches.length === MAX_SUGGESTIONS) {
      break;
    }
    const named =
      entry.name.toUpperCase().startsWith(query) ||
      entry.aliases.some((alias) => alias.toUpperCase().startsWith(query));
    if (named) {
      const alias = entry.aliases[0];
      matches.push({
        label: alias === undefined ? entry.name : `${entry.name} · ${alias}`,
        hint: entry.description,
        insert: `${entry.name}(`,
      });
    }
  }
  return matches;
}

export interface TextEdit {
  text: string;
  caret: number;
}

/** Replaces the word being completed, up to the caret, and puts the caret after the insert. */
export function applySuggestion(
  text: string,
  caret: number,
  context: SuggestionContext,
  suggestion: Suggestion,
): TextEdit {
  return {
    text: text.slice(0, context.start) + suggestion.insert + text.slice(caret),
    caret: context.start + suggestion.insert.length,
  };
}

/** Inserts a column chip's text at the caret (replacing a selection, as typing would). */
export function insertAt(
  text: string,
  selectionStart: number,
  selectionEnd: number,
  insert: string,
): TextEdit {
  return {
    text: text.slice(0, selectionStart) + insert + text.slice(selectionEnd),
    caret: selectionStart + insert.length,
  };
}

/**
 * What a key in the formula's text area does. The text is one formula, so Enter never
 * breaks a line: it completes a column name when one is being typed, else it saves; a
 * line break needs Shift+Enter. Tab completes whatever is offered, else moves the focus.
 */
export type FormulaKeyAction = "complete" | "save" | "default";

export function formulaKeyAction(
  key: { key: string; shiftKey: boolean },
  context: SuggestionContext | null,
  suggestionCount: number,
): FormulaKeyAction {
  if (key.key === "Enter" && !key.shiftKey) {
    return context?.kind === "column" && suggestionCount > 0 ? "complete" : "save";
  }
  if (key.key === "Tab" && !key.shiftKey && suggestionCount > 0) {
    return "complete";
  }
  return "default";
}
