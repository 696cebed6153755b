import { EDGE_STROKE_WIDTH, HAND_DRAWN_STROKE } from "./canvasStyle";
import type {
  CanvasPosition,
  ColumnRow,
  EdgeLineStyle,
  RelationEdge,
  TableNode,
} from "./schemaModel";
import { renameReferences } from "./formulaRename";
import { newTableNodeId } from "./tableNodeId";

// The editing operations of the designer's canvas. Each one answers a new list (or the same
// list when nothing changes), so a caller replaces the nodes or the edges in one step and a
// failure can never leave the canvas half changed.

export const NEW_TABLE_NAME = "Mi Servicio";
export const NEW_TABLE_SIZE = { width: 200, height: 120 } as const;

const DASHES: Record<EdgeLineStyle, string | undefined> = {
  solid: undefined,
  dashed: "8 4",
  dotted: "2 4",
};

export function addTable(
  nodes: readonly TableNode[],
  position: CanvasPosition,
  newId: () => string = newTableNodeId,
): TableNode[] {
  const node: TableNode = {
    id: newId(),
    type: "customForm",
    position,
    width: NEW_TABLE_SIZE.width,
    height: NEW_TABLE_SIZE.height,
    style: { width: NEW_TABLE_SIZE.width, height: NEW_TABLE_SIZE.height },
    data: {
      headerTable: NEW_TABLE_NAME,
      rows: [
        { fieldName: "nombre", type: "string" },
        { fieldName: "metodo", type: "string" },
      ],
    },
  };
  return [...nodes, node];
}

function updateNode(
  nodes: readonly TableNode[],
  nodeId: string,
  change: (node: TableNode) => TableNode,
): readonly TableNode[] {
  const index = nodes.findIndex((node) => node.id === nodeId);
  const node = nodes[index];
  return node === undefined ? nodes : nodes.with(index, change(node));
}

export function addColumn(
  nodes: readonly TableNode[],
  nodeId: string,
  row: ColumnRow,
): readonly TableNode[] {
  return updateNode(nodes, nodeId, (node) => ({
    ...node,
    data: { ...node.data, rows: [...node.data.rows, row] },
  }));
}

export function renameTable(
  nodes: readonly TableNode[],
  nodeId: string,
  headerTable: string,
): readonly TableNode[] {
  return updateNode(nodes, nodeId, (node) => ({ ...node, data: { ...node.data, headerTable } }));
}

/**
 * Renames the column `from` of one table; the formulas of that table that use it follow
 * the new name (a formula only reads columns of its own table).
 */
export function renameColumn(
  nodes: readonly TableNode[],
  nodeId: string,
  from: string,
  to: string,
): readonly TableNode[] {
  return updateNode(nodes, nodeId, (node) => ({
    ...node,
    data: {
      ...node.data,
      rows: node.data.rows.map((row) => {
        const renamed = row.fieldName === from ? { ...row, fieldName: to } : row;
        return renamed.formula === undefined
          ? renamed
          : { ...renamed, formula: renameReferences(renamed.formula, from, to) };
      }),
    },
  }));
}

/**
 * The relations built from a definition name their columns: those that name the renamed
 * column of `nodeId` follow it. Hand-drawn ones find their columns by name every time.
 */
export function renameRelationColumn(
  edges: readonly RelationEdge[],
  nodeId: string,
  from: string,
  to: string,
): readonly RelationEdge[] {
  let changed = false;
  const next = edges.map((edge) => {
    const fromColumn = edge.source === nodeId && edge.data?.fromColumn === from;
    const toColumn = edge.target === nodeId && edge.data?.toColumn === from;
    if (!fromColumn && !toColumn) {
      return edge;
    }
    changed = true;
    return {
      ...edge,
      data: {
        ...edge.data,
        ...(fromColumn ? { fromColumn: to } : {}),
        ...(toColumn ? { toColumn: to } : {}),
      },
    };
  });
  return changed ? next : edges;
}

/** Removes a column; a formula that used it is left for the formula check to flag. */
export function removeColumn(
  nodes: readonly TableNode[],
  nodeId: string,
  fieldName: string,
): readonly TableNode[] {
  return updateNode(nodes, nodeId, (node) => ({
    ...node,
    data: { ...node.data, rows: node.data.rows.filter((row) => row.fieldName !== fieldName) },
  }));
}

/**
 * A relation from `source` to `target`, unless a table is missing or the same relation is
 * already drawn; the opposite direction is a different relation.
 */
export function connect(
  nodes: readonly TableNode[],
  edges: readonly RelationEdge[],
  source: string,
  target: string,
  lineStyle: EdgeLineStyle,
): readonly RelationEdge[] {
  const exists = (id: string) => nodes.some((node) => node.id === id);
  if (!exists(source) || !exists(target)) {
    return edges;
  }
  if (edges.some((edge) => edge.source === source && edge.target === target)) {
    return edges;
  }
  const dash = DASHES[lineStyle];
  const edge: RelationEdge = {
    id: `${source}-${target}`,
    source,
    target,
    type: "smoothstep",
    style: {
      stroke: HAND_DRAWN_STROKE,
      strokeWidth: EDGE_STROKE_WIDTH,
      ...(dash === undefined ? {} : { strokeDasharray: dash }),
    },
    markerEnd: { type: "arrowclosed", color: HAND_DRAWN_STROKE },
  };
  return [...edges, edge];
}

export function removeEdgesOfNodes(
  edges: readonly RelationEdge[],
  nodeIds: ReadonlySet<string>,
): readonly RelationEdge[] {
  const kept = edges.filter((edge) => !nodeIds.has(edge.source) && !nodeIds.has(edge.target));
  return kept.length === edges.length ? edges : kept;
}

export function resizeTable(
  nodes: readonly TableNode[],
  nodeId: string,
  width: number,
  height: number,
): readonly TableNode[] {
  return updateNode(nodes, nodeId, (node) => ({
    ...node,
    width,
    height,
    style: { ...node.style, width, height },
  }));
}

/**
 * Sets the formula of the column named exactly `fieldName`; a blank or absent formula
 * removes the column's formula key.
 */
export function setFormula(
  nodes: readonly TableNode[],
  nodeId: string,
  fieldName: string,
  formula: string | undefined,
): readonly TableNode[] {
  const text = formula?.trim() ?? "";
  return updateNode(nodes, nodeId, (node) => ({
    ...node,
    data: {
      ...node.data,
      rows: node.data.rows.map((row) => {
        if (row.fieldName !== fieldName) {
          return row;
        }
        if (text !== "") {
          return { ...row, formula: text };
        }
        const rest = { ...row };
        delete rest.formula;
        return rest;
      }),
    },
  }));
}
