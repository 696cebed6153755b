import { HAND_DRAWN_STROKE } from "../domain/canvasStyle";
import type { ColumnRow, RelationEdge, TableNode } from "../domain/schemaModel";

/** Rows from "name:type" or "name:type=formula" shorthands; the type defaults to string. */
export function rows(...shorthands: string[]): ColumnRow[] {
  return shorthands.map((shorthand) => {
    const [head = "", formula] = shorthand.split("=", 2);
    const [fieldName = "", type = "string"] = head.split(":");
    const row: ColumnRow = { fieldName, type };
    if (formula !== undefined) {
      row.formula = formula;
    }
    return row;
  });
}

/** A table box as the designer makes one by hand. */
export function tableNode(
  id: string,
  headerTable: string,
  columns: ColumnRow[] = [],
  at: { x: number; y: number } = { x: 0, y: 0 },
): TableNode {
  return {
    id,
    type: "customForm",
    position: at,
    width: 256,
    height: 208,
    style: { width: 256, height: 208 },
    data: { headerTable, rows: columns },
  };
}

/** An arrow drawn by hand (no columns) or, with `data`, one built from a definition. */
export function relationEdge(
  source: string,
  target: string,
  data?: RelationEdge["data"],
): RelationEdge {
  const edge: RelationEdge = {
    id: `${source}-${target}`,
    source,
    target,
    type: "smoothstep",
    style: { stroke: HAND_DRAWN_STROKE, strokeWidth: 2 },
    markerEnd: { type: "arrowclosed", color: HAND_DRAWN_STROKE },
  };
  if (data !== undefined) {
    edge.data = data;
  }
  return edge;
}
