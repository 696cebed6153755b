import type {
  ColumnRow,
  RelationEdge,
  SchemaColumn,
  SchemaDefinition,
  SchemaRelation,
  SchemaTable,
  TableNode,
} from "./schemaModel";

// Stored canvases may hold rows written by other versions or received from the backend's
// layout, so names are read as text or as empty, never trusted to be strings.
function trimmedText(value: unknown): string {
  return typeof value === "string" ? value.trim() : "";
}

function rowsOf(node: TableNode): readonly ColumnRow[] {
  return Array.isArray(node.data.rows) ? node.data.rows : [];
}

function tableName(node: TableNode): string {
  return trimmedText(node.data.headerTable);
}

function columnOf(row: ColumnRow): SchemaColumn {
  // Key order is part of the definition fingerprint: name, type, formula.
  const column: SchemaColumn = { name: trimmedText(row.fieldName), type: row.type };
  const formula = trimmedText(row.formula);
  if (formula !== "") {
    column.formula = formula;
  }
  return column;
}

function tableOf(node: TableNode): SchemaTable {
  return { name: tableName(node), columns: rowsOf(node).map(columnOf) };
}

/**
 * The names a column of another table may carry to point at `table`: its lower-cased name,
 * and that name without a final "es" or "s" (plural to singular), each with "_id" after or
 * "id_" before. "clientes" accepts cliente_id, client_id, clientes_id, id_clientes...
 */
function foreignKeyNames(table: string): Set<string> {
  const lower = table.toLowerCase();
  const stems = [lower];
  if (lower.endsWith("es")) {
    stems.push(lower.slice(0, -2));
  }
  if (lower.endsWith("s")) {
    stems.push(lower.slice(0, -1));
  }
  const names = new Set<string>();
  for (const stem of stems) {
    if (stem !== "") {
      names.add(`${stem}_id`);
      names.add(`id_${stem}`);
    }
  }
  return names;
}

/** The trimmed name of `node`'s first column that points at `table`, or undefined. */
function foreignKeyColumn(node: TableNode, table: string): string | undefined {
  const names = foreignKeyNames(table);
  const row = rowsOf(node).find((candidate) =>
    names.has(trimmedText(candidate.fieldName).toLowerCase()),
  );
  return row === undefined ? undefined : trimmedText(row.fieldName);
}

/** The trimmed name of the node's first column called "id" (any case), or "". */
function idColumn(node: TableNode): string {
  const row = rowsOf(node).find(
    (candidate) => trimmedText(candidate.fieldName).toLowerCase() === "id",
  );
  return row === undefined ? "" : trimmedText(row.fieldName);
}

function relationOf(edge: RelationEdge, source: TableNode, target: TableNode): SchemaRelation {
  const from = tableName(source);
  const to = tableName(target);
  const explicit = edge.data?.fromColumn;
  if (typeof explicit === "string" && explicit !== "") {
    return {
      from_table: from,
      from_column: explicit,
      to_table: to,
      to_column: edge.data?.toColumn ?? "",
    };
  }
  // A hand-drawn arrow carries no columns: they are inferred from the foreign-key naming,
  // whichever way the arrow was drawn.
  const forward = foreignKeyColumn(source, to);
  if (forward !== undefined) {
    return { from_table: from, from_column: forward, to_table: to, to_column: idColumn(target) };
  }
  const backward = foreignKeyColumn(target, from);
  if (backward !== undefined) {
    return { from_table: to, from_column: backward, to_table: from, to_column: idColumn(source) };
  }
  return { from_table: from, from_column: "", to_table: to, to_column: "" };
}

/**
 * The wire form of a canvas: one table per node and one relation per edge between two
 * distinct existing nodes, de-duplicated. The result's key order is what the definition
 * fingerprint is written in.
 */
export function canvasToDefinition(
  nodes: readonly TableNode[],
  edges: readonly RelationEdge[],
): SchemaDefinition {
  const byId = new Map<string, TableNode>();
  for (const node of nodes) {
    if (!byId.has(node.id)) {
      byId.set(node.id, node);
    }
  }
  const seen = new Set<string>();
  const relations: SchemaRelation[] = [];
  for (const edge of edges) {
    const source = byId.get(edge.source);
    const target = byId.get(edge.target);
    if (source === undefined || target === undefined || source === target) {
      continue;
    }
    const relation = relationOf(edge, source, target);
    const key = `${relation.from_table}.${relation.from_column}->${relation.to_table}.${relation.to_column}`;
    if (!seen.has(key)) {
      seen.add(key);
      relations.push(relation);
    }
  }
  return { tables: nodes.map(tableOf), relations };
}

/**
 * Why each relation of the canvas would give the template no drop-down, by edge id: the
 * column that should hold it, or the key it should point at, is missing. A hand-drawn arrow
 * finds its columns by name, so the words say which name to add.
 */
export function relationProblems(
  nodes: readonly TableNode[],
  edges: readonly RelationEdge[],
): ReadonlyMap<string, string> {
  const byId = new Map(nodes.map((node) => [node.id, node]));
  const problems = new Map<string, string>();
  for (const edge of edges) {
    const source = byId.get(edge.source);
    const target = byId.get(edge.target);
    if (source === undefined || target === undefined || source === target) {
      continue;
    }
    const relation = relationOf(edge, source, target);
    if (relation.from_column === "") {
      // The name the arrow's direction asks for; the other way round works too.
      const wanted = [...foreignKeyNames(tableName(target))][0] ?? "id";
      problems.set(edge.id, `Falta ${wanted} en ${tableName(source)}`);
    } else if (relation.to_column === "") {
      problems.set(edge.id, `Falta id en ${relation.to_table}`);
    }
  }
  return problems;
}
