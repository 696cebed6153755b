/**
 * `formula` with every reference to the column `from` written as `{to}`. References are
 * matched as the formula check reads them (trimmed, any case); text inside string literals
 * is left alone, and so is anything the check would refuse (an unclosed brace).
 */
export function renameReferences(formula: string, from: string, to: string): string {
  const wanted = from.trim().toLowerCase();
  let out = "";
  let at = 0;
  while (at < formula.length) {
    const char = formula.charAt(at);
    if (char === '"') {
      // A doubled quote inside a literal is one quote: the literal goes on past it.
      let end = at + 1;
      while (end < formula.length) {
        if (formula.charAt(end) === '"') {
          if (formula.charAt(end + 1) !== '"') {
            break;
          }
          end += 1;
        }
        end += 1;
      }
      out += formula.slice(at, end + 1);
      at = end + 1;
    } else if (char === "{") {
      const close = formula.indexOf("}", at + 1);
      if (close < 0) {
        return out + formula.slice(at);
      }
      const name = formula.slice(at + 1, close);
      out += name.trim().toLowerCase() === wanted ? `{${to}}` : formula.slice(at, close + 1);
      at = close + 1;
    } else {
      out += char;
      at += 1;
    }
  }
  return out;
}
