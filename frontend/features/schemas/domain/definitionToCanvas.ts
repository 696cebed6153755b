import { canvasType } from "./columnTypes";
import {
  EDGE_STROKE_WIDTH,
  PRIMARY_STROKE,
  TABLE_BOX,
  TABLE_GRID,
  tableBoxHeight,
} from "./canvasStyle";
import type { ColumnRow, RelationEdge, TableNode, UncheckedDefinition } from "./schemaModel";
import { fieldOf, listOf, textField } from "./unchecked";

/** A canvas: the table boxes and the arrows between them. */
export interface Canvas {
  nodes: TableNode[];
  edges: RelationEdge[];
}

function rowOf(column: unknown): ColumnRow | undefined {
  const name = textField(column, "name");
  if (name === undefined) {
    return undefined;
  }
  const row: ColumnRow = { fieldName: name, type: canvasType(textField(column, "type") ?? "") };
  const formula = textField(column, "formula")?.trim() ?? "";
  if (formula !== "") {
    row.formula = formula;
  }
  return row;
}

function nodeOf(name: string, columns: unknown, index: number, rowTop: number): TableNode {
  const rows = listOf(columns)
    .map(rowOf)
    .filter((row): row is ColumnRow => row !== undefined);
  const height = tableBoxHeight(rows.length);
  return {
    id: `node-proposal-${index}`,
    type: "customForm",
    position: { x: (index % TABLE_GRID.perRow) * TABLE_GRID.stepX, y: rowTop },
    width: TABLE_BOX.width,
    height,
    style: { width: TABLE_BOX.width, height },
    data: { headerTable: name, rows },
  };
}

function edgeOf(source: string, target: string, fromColumn: string, toColumn: string) {
  const edge: RelationEdge = {
    id: `${source}-${target}`,
    source,
    target,
    type: "smoothstep",
    style: { stroke: PRIMARY_STROKE, strokeWidth: EDGE_STROKE_WIDTH },
    markerEnd: { type: "arrowclosed", color: PRIMARY_STROKE },
    data: { fromColumn, toColumn },
  };
  return edge;
}

/**
 * A definition laid out as a canvas: tables four to a row, each box tall enough for its
 * columns (up to a height), relations as arrows carrying
 * their explicit columns. Definitions come from the assistant or the cloud, so a missing
 * list reads as empty and an entry without a text name (a table, a column, either end of a
 * relation) is skipped; the remaining tables are numbered and placed without gaps.
 */
export function definitionToCanvas(definition: UncheckedDefinition): Canvas {
  const nodes: TableNode[] = [];
  const nodeByName = new Map<string, string>();
  let rowTop = 0;
  let rowBottom = 0;
  for (const table of listOf(definition.tables)) {
    const name = textField(table, "name");
    if (name === undefined) {
      continue;
    }
    if (nodes.length > 0 && nodes.length % TABLE_GRID.perRow === 0) {
      rowTop = rowBottom + TABLE_GRID.gapY;
    }
    const node = nodeOf(name, fieldOf(table, "columns"), nodes.length, rowTop);
    rowBottom = Math.max(rowBottom, rowTop + node.height);
    nodes.push(node);
    // A later table of the same name takes the arrows.
    nodeByName.set(name, node.id);
  }

  const edges: RelationEdge[] = [];
  const made = new Set<string>();
  for (const relation of listOf(definition.relations)) {
    const fromTable = textField(relation, "from_table");
    const toTable = textField(relation, "to_table");
    const source = fromTable === undefined ? undefined : nodeByName.get(fromTable);
    const target = toTable === undefined ? undefined : nodeByName.get(toTable);
    if (source === undefined || target === undefined || source === target) {
      continue;
    }
    const edge = edgeOf(
      source,
      target,
      textField(relation, "from_column") ?? "",
      textField(relation, "to_column") ?? "",
    );
    if (!made.has(edge.id)) {
      made.add(edge.id);
      edges.push(edge);
    }
  }
  return { nodes, edges };
}
