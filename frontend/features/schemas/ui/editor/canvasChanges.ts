import type { Edge, EdgeChange, Node, NodeChange } from "@xyflow/react";
import { EdgeChangeset, NodeChangeset } from "@xyflow/react";
import { removeEdgesOfNodes } from "../../domain/canvasOperations";
import type { RelationEdge, TableNode } from "../../domain/schemaModel";

// The graph editor works on its own node and edge types; ours carry the same fields plus
// the ones the schema keeps, so the lists are handed over as they are, only retyped here.

export type FlowTable = Node<TableNode["data"], "customForm">;
export type FlowRelation = Edge<NonNullable<RelationEdge["data"]>>;

export const asFlowNodes = (nodes: readonly TableNode[]) => nodes as unknown as FlowTable[];
export const asFlowEdges = (edges: readonly RelationEdge[]) => edges as unknown as FlowRelation[];
const asTableNodes = (nodes: FlowTable[]) => nodes as unknown as TableNode[];
const asRelationEdges = (edges: FlowRelation[]) => edges as unknown as RelationEdge[];

/**
 * What a frozen schema still lets through: selection, and the sizes the editor measures
 * (measuring is not resizing: the resize handles are hidden there, so nothing sets a size).
 */
function allowedWhenReadOnly(change: NodeChange<FlowTable> | EdgeChange<FlowRelation>): boolean {
  return (
    change.type === "select" || (change.type === "dimensions" && change.setAttributes !== true)
  );
}

/**
 * The canvas after the graph editor's node changes (drag, resize, measure, select, delete).
 * Removing tables also drops every relation that touches them, so the two lists never
 * disagree even when the editor reports the relations' removal separately or not at all.
 */
export function applyTableChanges(
  nodes: readonly TableNode[],
  edges: readonly RelationEdge[],
  changes: NodeChangeset<FlowTable>,
  readOnly: boolean,
): { nodes: readonly TableNode[]; edges: readonly RelationEdge[] } {
  const kept = changes.toArray().filter((change) => !readOnly || allowedWhenReadOnly(change));
  if (kept.length === 0) {
    return { nodes, edges };
  }
  const removed = new Set(kept.filter((change) => change.type === "remove").map((c) => c.id));
  return {
    nodes: asTableNodes(new NodeChangeset(kept).applyTo(asFlowNodes(nodes))),
    edges: removed.size === 0 ? edges : removeEdgesOfNodes(edges, removed),
  };
}

/** The relations after the graph editor's edge changes; a frozen schema only selects. */
export function applyRelationChanges(
  edges: readonly RelationEdge[],
  changes: EdgeChangeset<FlowRelation>,
  readOnly: boolean,
): readonly RelationEdge[] {
  const kept = changes.toArray().filter((change) => !readOnly || allowedWhenReadOnly(change));
  if (kept.length === 0) {
    return edges;
  }
  return asRelationEdges(new EdgeChangeset(kept).applyTo(asFlowEdges(edges)));
}

/**
 * Whether a key press belongs to what the user is typing or choosing rather than to the
 * canvas: text fields, text areas, drop-downs and editable content keep their Escape.
 */
export function isEntryTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) {
    return false;
  }
  return (
    target.isContentEditable ||
    target.closest(
      "input, textarea, select, [contenteditable=''], [contenteditable='true'], [role='listbox'], [role='combobox']",
    ) !== null
  );
}
