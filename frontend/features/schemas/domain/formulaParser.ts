import { isNumericType } from "./columnTypes";
import { FormulaError } from "./FormulaError";
import { normalizeFunctionName, type FunctionTable, type KnownFunction } from "./formulaFunctions";
import { FORMULA_NESTING_LIMIT, FORMULA_NESTING_MESSAGE } from "./formulaNesting";
import type { Token } from "./formulaTokens";
import type { FormulaColumn, FormulaType } from "./schemaModel";

/** What the parser needs to know about the formula's table. */
export interface ParseContext {
  /** Columns by trimmed, lower-cased name; a later column of the same key wins. */
  columns: ReadonlyMap<string, FormulaColumn>;
  /** Trimmed, lower-cased name of the column the formula belongs to. */
  targetKey: string;
  /** Null when no catalogue is loaded: every function is then accepted unverified. */
  functions: FunctionTable | null;
}

export interface ParsedFormula {
  normalized: string;
  refs: string[];
  /** Undefined when an IF or IFERROR lacks the argument its type comes from. */
  returns: FormulaType | undefined;
}

const COMPARISONS = new Set(["=", "<>", "<", ">", "<=", ">="]);
const ARITHMETIC = new Set(["+", "-", "*", "/", "^"]);
const CELL_ADDRESS = /^[A-Za-z]{1,3}[0-9]+$/;

/**
 * One recursive-descent pass over the tokens that checks the grammar, the columns, the
 * functions and the types, and writes the normalised text as it goes: Excel's English,
 * comma-separated form, which parses again to itself. All binary operators share one level
 * and associate to the left, as users of this dialect are told. Every parenthesis, a group's
 * or a call's, is entered through `nested`, which refuses a formula nested past
 * FORMULA_NESTING_LIMIT: the depth of the descent stays bounded whatever the text.
 */
export function parseFormula(tokens: readonly Token[], context: ParseContext): ParsedFormula {
  return new Parser(tokens, context).formula();
}

class Parser {
  private at = 0;
  private depth = 0;
  private out = "";
  private readonly refs: string[] = [];

  constructor(
    private readonly tokens: readonly Token[],
    private readonly context: ParseContext,
  ) {}

  formula(): ParsedFormula {
    const returns = this.expression();
    const extra = this.peek();
    if (extra.kind !== "eof") {
      throw new FormulaError(`sobra "${extra.value}" al final de la fórmula`);
    }
    return { normalized: this.out, refs: this.refs, returns };
  }

  private peek(): Token {
    // The list always ends with eof and nothing reads past it.
    return this.tokens[Math.min(this.at, this.tokens.length - 1)] as Token;
  }

  /** Consumes the current token and writes `text` (by default its value) to the output. */
  private take(text?: string): Token {
    const token = this.peek();
    this.at += 1;
    this.out += text ?? token.value;
    return token;
  }

  /**
   * The one way into what a parenthesis holds (`inside` reads up to and with its ")"): the
   * "(" is taken here and opens a level, and past the limit the formula is refused before
   * the descent goes any deeper.
   */
  private nested<T>(inside: () => T): T {
    this.take();
    if (this.depth === FORMULA_NESTING_LIMIT) {
      throw new FormulaError(FORMULA_NESTING_MESSAGE);
    }
    this.depth += 1;
    const result = inside();
    this.depth -= 1;
    return result;
  }

  private isBinaryOperator(token: Token): boolean {
    return token.kind === "op" && token.value !== "%";
  }

  private expression(): FormulaType | undefined {
    let type = this.unary();
    while (this.isBinaryOperator(this.peek())) {
      const operator = this.take().value;
      const right = this.unary();
      type = combine(operator, type, right);
    }
    return type;
  }

  private unary(): FormulaType | undefined {
    let signed = false;
    while (this.peek().kind === "op" && (this.peek().value === "+" || this.peek().value === "-")) {
      this.take();
      signed = true;
    }
    let type = this.primary();
    while (this.peek().kind === "op" && this.peek().value === "%") {
      this.take();
      type = "number";
    }
    if (signed) {
      if (type === "text") {
        throw new FormulaError("no se puede poner signo a un texto");
      }
      type = "number";
    }
    return type;
  }

  private primary(): FormulaType | undefined {
    const token = this.peek();
    switch (token.kind) {
      case "number":
        this.take();
        return "number";
      case "string":
        this.take(`"${token.value.replaceAll('"', '""')}"`);
        return "text";
      case "ref":
        return this.reference(token.value);
      case "ident":
        return this.tokens[this.at + 1]?.kind === "lparen" ? this.call() : this.word(token.value);
      case "lparen":
        return this.nested(() => {
          const type = this.expression();
          if (this.peek().kind !== "rparen") {
            throw new FormulaError("falta cerrar un paréntesis )");
          }
          this.take();
          return type;
        });
      case "eof":
        throw new FormulaError("la fórmula está incompleta");
      default:
        throw new FormulaError(`"${token.value}" no se esperaba en esta posición`);
    }
  }

  private reference(written: string): FormulaType {
    const column = this.context.columns.get(written.toLowerCase());
    if (column === undefined) {
      throw new FormulaError(`la columna {${written}} no existe en esta tabla`);
    }
    const name = column.name.trim();
    if (name.toLowerCase() === this.context.targetKey) {
      throw new FormulaError(`la columna "${name}" no puede usarse a sí misma`);
    }
    if (!this.refs.includes(name)) {
      this.refs.push(name);
    }
    this.take(`{${name}}`);
    return isNumericType(column.type) ? "number" : "text";
  }

  /** An identifier not followed by "(": only the true/false words are values. */
  private word(written: string): FormulaType {
    const word = normalizeFunctionName(written);
    if (word === "TRUE" || word === "VERDADERO" || word === "FALSE" || word === "FALSO") {
      this.take(word === "TRUE" || word === "VERDADERO" ? "TRUE" : "FALSE");
      return "bool";
    }
    if (CELL_ADDRESS.test(written)) {
      throw new FormulaError(
        `no uses referencias de celda como ${written}: usa la columna entre llaves, por ejemplo {cantidad}`,
      );
    }
    throw new FormulaError(
      `"${written}" no es una función ni una columna; las columnas van entre llaves: {${written}}`,
    );
  }

  private call(): FormulaType | undefined {
    const written = this.peek().value;
    const fn = this.lookup(written);
    this.take(fn.canonical);
    const args = this.nested(() => this.arguments(fn));
    checkArgumentCount(fn, args.length);
    return resultType(fn, args);
  }

  /** After a call's "(": its arguments, if any, and its ")". */
  private arguments(fn: KnownFunction): (FormulaType | undefined)[] {
    const args: (FormulaType | undefined)[] = [];
    if (this.peek().kind === "rparen") {
      this.take();
      return args;
    }
    for (;;) {
      args.push(this.expression());
      const next = this.peek();
      if (next.kind === "sep") {
        this.take(", ");
      } else if (next.kind === "rparen") {
        this.take();
        return args;
      } else if (next.kind === "eof") {
        throw new FormulaError(`falta cerrar el paréntesis de ${fn.canonical}`);
      } else {
        throw new FormulaError(`"${next.value}" no se esperaba dentro de ${fn.canonical}`);
      }
    }
  }

  private lookup(written: string): KnownFunction {
    const { functions } = this.context;
    if (functions === null) {
      return { canonical: written.toUpperCase(), minArgs: 0, maxArgs: -1, returns: "any" };
    }
    const fn = functions.get(normalizeFunctionName(written));
    if (fn === undefined) {
      throw new FormulaError(
        `la función ${written.toUpperCase()} no existe en Excel o no está permitida`,
      );
    }
    return fn;
  }
}

function combine(
  operator: string,
  left: FormulaType | undefined,
  right: FormulaType | undefined,
): FormulaType {
  if (COMPARISONS.has(operator)) {
    return "bool";
  }
  if (operator === "&") {
    return "text";
  }
  if (ARITHMETIC.has(operator) && (left === "text" || right === "text")) {
    throw new FormulaError(`no se puede usar "${operator}" con textos; para unir textos usa &`);
  }
  return "number";
}

function checkArgumentCount(fn: KnownFunction, count: number): void {
  const { canonical, minArgs, maxArgs } = fn;
  if (count >= minArgs && (maxArgs < 0 || count <= maxArgs)) {
    return;
  }
  const expected =
    maxArgs < 0
      ? `al menos ${minArgs} argumento(s)`
      : minArgs === maxArgs
        ? `${minArgs} argumento(s)`
        : `entre ${minArgs} y ${maxArgs} argumentos`;
  throw new FormulaError(`${canonical} recibe ${expected} y tiene ${count}`);
}

/** IF takes the type of its branches and IFERROR that of its value; others their catalogue word. */
function resultType(fn: KnownFunction, args: (FormulaType | undefined)[]): FormulaType | undefined {
  if (fn.canonical === "IF") {
    if (args.length < 2) {
      return undefined;
    }
    const then = args[1];
    return then !== "any" ? then : args.length > 2 ? args[2] : "any";
  }
  if (fn.canonical === "IFERROR") {
    return args.length < 1 ? undefined : args[0];
  }
  return fn.returns;
}
