type Mark = "in progress" | "finished";

/**
 * The first cycle among a table's formula columns, as lower-cased names ending where they
 * started (a -> b -> a), or null. `dependsOn` maps each column with a valid formula to the
 * columns it references, in order of use; references to columns without an entry are not
 * followed. The search starts from the names in ascending code-unit order, so the same
 * schema always reports the same cycle on the same column.
 */
export function findCycle(dependsOn: ReadonlyMap<string, readonly string[]>): string[] | null {
  const marks = new Map<string, Mark>();
  const path: string[] = [];

  const visit = (column: string): string[] | null => {
    const mark = marks.get(column);
    if (mark === "in progress") {
      return [...path.slice(path.indexOf(column)), column];
    }
    if (mark === "finished") {
      return null;
    }
    marks.set(column, "in progress");
    path.push(column);
    for (const next of dependsOn.get(column) ?? []) {
      if (dependsOn.has(next)) {
        const cycle = visit(next);
        if (cycle !== null) {
          return cycle;
        }
      }
    }
    path.pop();
    marks.set(column, "finished");
    return null;
  };

  const starts = [...dependsOn.keys()].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  for (const start of starts) {
    const cycle = visit(start);
    if (cycle !== null) {
      return cycle;
    }
  }
  return null;
}

/** The message of a formula cycle, as lower-cased names ending where they started. */
export function cycleMessage(cycle: readonly string[]): string {
  return `las fórmulas forman un ciclo (${cycle.join(" -> ")})`;
}
