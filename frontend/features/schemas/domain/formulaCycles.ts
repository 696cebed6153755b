type Mark = "in progress" | "finished";

/**
 * The first cycle among a table's formula columns, as lower-cased names ending where they
 * started (a -> b -> a), or null. `dependsOn` maps each column with a valid formula to the
 * columns it references, in order of use; references to columns without an entry are not
 * followed. The search starts from the names in ascending code-unit order, so the same
 * schema always reports the same cycle on the same column. It keeps its own path instead of
 * recursing, so a long chain of formulas that use each other takes memory, not stack.
 */
export function findCycle(dependsOn: ReadonlyMap<string, readonly string[]>): string[] | null {
  const marks = new Map<string, Mark>();
  /** The columns being visited, each with the next of its references to follow. */
  const path: { column: string; next: number }[] = [];

  const starts = [...dependsOn.keys()].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  for (const start of starts) {
    if (marks.has(start)) {
      continue;
    }
    marks.set(start, "in progress");
    path.push({ column: start, next: 0 });
    for (let step = path.at(-1); step !== undefined; step = path.at(-1)) {
      const uses = dependsOn.get(step.column) ?? [];
      if (step.next === uses.length) {
        marks.set(step.column, "finished");
        path.pop();
        continue;
      }
      const next = uses[step.next] as string;
      step.next += 1;
      const mark = marks.get(next);
      if (!dependsOn.has(next) || mark === "finished") {
        continue;
      }
      if (mark === "in progress") {
        const from = path.findIndex((entry) => entry.column === next);
        return [...path.slice(from).map((entry) => entry.column), next];
      }
      marks.set(next, "in progress");
      path.push({ column: next, next: 0 });
    }
  }
  return null;
}

/** The message of a formula cycle, as lower-cased names ending where they started. */
export function cycleMessage(cycle: readonly string[]): string {
  return `las fórmulas forman un ciclo (${cycle.join(" -> ")})`;
}
