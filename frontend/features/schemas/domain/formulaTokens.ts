import { FormulaError } from "./FormulaError";

export type TokenKind =
  "ref" | "string" | "number" | "ident" | "lparen" | "rparen" | "sep" | "op" | "eof";

export interface Token {
  kind: TokenKind;
  value: string;
}

/**
 * Users write formulas in the Excel dialect of their locale: "," between arguments with "."
 * as the decimal mark, or ";" between arguments with "," also accepted as a decimal mark.
 */
export type SeparatorMode = "comma" | "semicolon";

/** Semicolon mode when a ";" appears outside strings and references. */
export function separatorMode(text: string): SeparatorMode {
  let closer: string | null = null;
  for (const char of text) {
    if (closer !== null) {
      if (char === closer) {
        closer = null;
      }
    } else if (char === '"') {
      closer = '"';
    } else if (char === "{") {
      closer = "}";
    } else if (char === ";") {
      return "semicolon";
    }
  }
  return "comma";
}

const SPACE = /^\p{White_Space}$/u;
const LETTER = /^\p{L}$/u;
const DIGIT = /^[0-9]$/;
const OPERATORS = new Set(["+", "-", "*", "/", "^", "&", "=", "%"]);
const RANGE_CHARS = new Set(["!", ":", "$"]);

const isDigit = (char: string | undefined) => char !== undefined && DIGIT.test(char);

/**
 * Splits a prepared formula (no leading "=") into tokens, ending with eof. The whole text is
 * read before parsing, so a character fault anywhere wins over any grammar or column fault.
 */
export function tokenize(text: string, mode: SeparatorMode = separatorMode(text)): Token[] {
  const chars = Array.from(text);
  const tokens: Token[] = [];
  const separator = mode === "semicolon" ? ";" : ",";
  let at = 0;
  while (at < chars.length) {
    const char = chars[at] as string;
    const next = chars[at + 1];
    if (SPACE.test(char)) {
      at += 1;
    } else if (char === "{") {
      const close = chars.indexOf("}", at + 1);
      if (close < 0) {
        throw new FormulaError("falta cerrar una llave }");
      }
      const name = chars
        .slice(at + 1, close)
        .join("")
        .trim();
      if (name === "") {
        throw new FormulaError("hay una referencia {} vacía");
      }
      tokens.push({ kind: "ref", value: name });
      at = close + 1;
    } else if (char === '"') {
      at = readString(chars, at, tokens);
    } else if (isDigit(char) || (char === "." && isDigit(next))) {
      at = readNumber(chars, at, mode, tokens);
    } else if (char === "_" || LETTER.test(char)) {
      let end = at + 1;
      while (end < chars.length && /^[\p{L}0-9_.]$/u.test(chars[end] as string)) {
        end += 1;
      }
      tokens.push({ kind: "ident", value: chars.slice(at, end).join("") });
      at = end;
    } else if (char === "(" || char === ")") {
      tokens.push({ kind: char === "(" ? "lparen" : "rparen", value: char });
      at += 1;
    } else if (char === separator) {
      tokens.push({ kind: "sep", value: "," });
      at += 1;
    } else if (char === "<" || char === ">") {
      const pair = next === "=" || (char === "<" && next === ">");
      tokens.push({ kind: "op", value: pair ? char + next : char });
      at += pair ? 2 : 1;
    } else if (OPERATORS.has(char)) {
      tokens.push({ kind: "op", value: char });
      at += 1;
    } else if (RANGE_CHARS.has(char)) {
      throw new FormulaError(
        "no se permiten rangos, celdas ni otras hojas: usa las columnas de la tabla como {columna}",
      );
    } else {
      throw new FormulaError(`el carácter "${char}" no está permitido`);
    }
  }
  tokens.push({ kind: "eof", value: "" });
  return tokens;
}

/** A doubled quote inside the string stands for one quote. */
function readString(chars: string[], start: number, tokens: Token[]): number {
  let value = "";
  let at = start + 1;
  for (;;) {
    if (at >= chars.length) {
      throw new FormulaError('falta cerrar unas comillas "');
    }
    const char = chars[at] as string;
    if (char === '"') {
      if (chars[at + 1] !== '"') {
        tokens.push({ kind: "string", value });
        return at + 1;
      }
      at += 1;
    }
    value += char;
    at += 1;
  }
}

/** Digits, an optional fraction, an optional exponent; "e" without digits is not taken. */
function readNumber(chars: string[], start: number, mode: SeparatorMode, tokens: Token[]): number {
  let at = start;
  const digits = () => {
    while (isDigit(chars[at])) {
      at += 1;
    }
  };
  digits();
  const mark = chars[at];
  if ((mark === "." || (mode === "semicolon" && mark === ",")) && isDigit(chars[at + 1])) {
    at += 1;
    digits();
  }
  if (chars[at] === "e" || chars[at] === "E") {
    const sign = chars[at + 1] === "+" || chars[at + 1] === "-" ? 1 : 0;
    if (isDigit(chars[at + 1 + sign])) {
      at += 1 + sign;
      digits();
    }
  }
  tokens.push({ kind: "number", value: chars.slice(start, at).join("").replace(",", ".") });
  return at;
}
