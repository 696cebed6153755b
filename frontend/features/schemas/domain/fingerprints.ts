import { canvasToDefinition } from "./canvasToDefinition";
import type { NodeSchema, RelationEdge, SchemaLayout, SyncState, TableNode } from "./schemaModel";
import { fieldOf, listOf } from "./unchecked";

/** The canvas as sent to the backend: exactly these keys of each node and edge. */
export function layoutOf(
  nodes: readonly TableNode[],
  edges: readonly RelationEdge[],
): SchemaLayout {
  return {
    nodes: nodes.map(({ id, type, position, width, height, style, data }) => ({
      id,
      type,
      position,
      width,
      height,
      style,
      data,
    })),
    edges: edges.map(({ id, source, target, type, style, markerEnd, data }) => ({
      id,
      source,
      target,
      type,
      style,
      markerEnd,
      data,
    })),
  };
}

/** The JSON text of the canvas's definition, in the wire form's key order. */
export function definitionFingerprint(
  nodes: readonly TableNode[],
  edges: readonly RelationEdge[],
): string {
  return JSON.stringify(canvasToDefinition(nodes, edges));
}

// Math.round takes halves upwards (2.5 -> 3, -2.5 -> -2).
function rounded(value: unknown): unknown {
  return typeof value === "number" ? Math.round(value) : value;
}

function roundedNode(node: unknown): unknown {
  if (typeof node !== "object" || node === null) {
    return node;
  }
  const record = node as Record<string, unknown>;
  const copy: Record<string, unknown> = { ...record };
  const position = record.position;
  if (typeof position === "object" && position !== null) {
    const point = position as Record<string, unknown>;
    copy.position = { ...point, x: rounded(point.x), y: rounded(point.y) };
  }
  copy.width = rounded(record.width);
  copy.height = rounded(record.height);
  const style = record.style;
  if (typeof style === "object" && style !== null) {
    const box = style as Record<string, unknown>;
    copy.style = { ...box, width: rounded(box.width), height: rounded(box.height) };
  }
  return copy;
}

/** JSON with every object's keys sorted and undefined members left out. */
function sortedJson(value: unknown): string {
  if (Array.isArray(value)) {
    return `[${value.map((item) => (item === undefined ? "null" : sortedJson(item))).join(",")}]`;
  }
  if (typeof value === "object" && value !== null) {
    const record = value as Record<string, unknown>;
    const members = Object.keys(record)
      .sort()
      .filter((key) => record[key] !== undefined)
      .map((key) => `${JSON.stringify(key)}:${sortedJson(record[key])}`);
    return `{${members.join(",")}}`;
  }
  return JSON.stringify(value) ?? "null";
}

function pickedLayout(layout: unknown): SchemaLayout {
  return layoutOf(
    listOf(fieldOf(layout, "nodes")) as TableNode[],
    listOf(fieldOf(layout, "edges")) as RelationEdge[],
  );
}

/**
 * The canvas's layout written so that only whole-unit moves and resizes count: positions and
 * sizes rounded, keys sorted. Takes the canvas's nodes and edges, or a layout received from
 * the backend (already checked with `isUsableLayout`).
 */
export function layoutFingerprint(layout: unknown): string;
export function layoutFingerprint(
  nodes: readonly TableNode[],
  edges: readonly RelationEdge[],
): string;
export function layoutFingerprint(nodesOrLayout: unknown, edges?: readonly RelationEdge[]): string {
  const layout =
    edges === undefined
      ? pickedLayout(nodesOrLayout)
      : layoutOf(nodesOrLayout as readonly TableNode[], edges);
  return sortedJson({ nodes: layout.nodes.map(roundedNode), edges: layout.edges });
}

function isNumber(value: unknown): boolean {
  return typeof value === "number";
}

function isUsableNode(node: unknown): boolean {
  const position = fieldOf(node, "position");
  const data = fieldOf(node, "data");
  return (
    typeof fieldOf(node, "id") === "string" &&
    isNumber(fieldOf(position, "x")) &&
    isNumber(fieldOf(position, "y")) &&
    typeof fieldOf(data, "headerTable") === "string" &&
    Array.isArray(fieldOf(data, "rows"))
  );
}

/** A layout from the backend can be shown as it is: at least one well-formed node. */
export function isUsableLayout(layout: unknown): boolean {
  const nodes = fieldOf(layout, "nodes");
  return (
    typeof layout === "object" &&
    layout !== null &&
    Array.isArray(nodes) &&
    nodes.length > 0 &&
    Array.isArray(fieldOf(layout, "edges")) &&
    nodes.every(isUsableNode)
  );
}

/** Whether the local schema agrees with what was last saved to the cloud. */
export function syncStateOf(record: NodeSchema): SyncState {
  if (record.cloudId === undefined || record.cloudId === "") {
    return "local";
  }
  const same =
    definitionFingerprint(record.nodes, record.edges) === record.syncedDefinition &&
    layoutFingerprint(record.nodes, record.edges) === record.syncedLayout;
  return same ? "synced" : "pending";
}
