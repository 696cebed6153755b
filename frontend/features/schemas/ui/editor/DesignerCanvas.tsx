import {
  Background,
  BackgroundVariant,
  ConnectionMode,
  ReactFlow,
  useReactFlow,
  type AriaLabelConfig,
  type Connection,
  type EdgeChangeset,
  type NodeChangeset,
  type NodeTypes,
} from "@xyflow/react";
import "@xyflow/react/dist/style.css";
import { useAtomValue, useSetAtom, useStore } from "jotai";
import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import {
  activeToolAtom,
  canvasFitRequestAtom,
  canvasEdgesAtom,
  canvasNodesAtom,
  edgeLineStyleAtom,
  schemaReadOnlyAtom,
} from "../../state/designerAtoms";
import { addTable, connect } from "../../domain/canvasOperations";
import { fitPadding } from "../../domain/canvasStyle";
import { relationProblems } from "../../domain/canvasToDefinition";
import type { FormulaIssue } from "../../domain/schemaModel";
import {
  applyRelationChanges,
  applyTableChanges,
  asFlowEdges,
  asFlowNodes,
  isEntryTarget,
  type FlowRelation,
  type FlowTable,
} from "./canvasChanges";
import { TableBox } from "./TableBox";
import { useFormulaIssues } from "../useFormulaIssues";
import { TableBoxContext, type TableBoxSettings } from "./tableBoxContext";
import { useCanvasHistory } from "./useCanvasHistory";

// Built once: the graph editor redraws every node when these objects change.
const NODE_TYPES: NodeTypes = { customForm: TableBox };
// Low enough for the fit to take in every table of a large schema.
const MIN_ZOOM = 0.1;
const DELETE_KEYS = ["Backspace", "Delete"];
const HIDE_ATTRIBUTION = { hideAttribution: true };
const PROBLEM_STROKE = "var(--color-red-400)";
const PROBLEM_LABEL = { fill: "var(--color-red-300)", fontSize: 11 };
const PROBLEM_LABEL_BACKGROUND = { fill: "var(--color-zinc-950)" };
const SPANISH_LABELS: Partial<AriaLabelConfig> = {
  "node.a11yDescription.default":
    "Pulsa Intro o Espacio para seleccionar la tabla; Supr para borrarla; las flechas la mueven.",
  "node.a11yDescription.keyboardDisabled":
    "Pulsa Intro o Espacio para seleccionar la tabla; Supr para borrarla.",
  "node.a11yDescription.ariaLiveMessage": ({ direction, x, y }) =>
    `Tabla movida hacia ${direction}: x ${x}, y ${y}`,
  "edge.a11yDescription.default":
    "Pulsa Intro o Espacio para seleccionar la relación; Supr para borrarla.",
  "handle.ariaLabel": "Punto de conexión",
};

const sameIssues = (a: readonly FormulaIssue[], b: readonly FormulaIssue[]) =>
  a.length === b.length &&
  a.every(
    (issue, i) =>
      issue.table === b[i]?.table && issue.column === b[i].column && issue.message === b[i].message,
  );

/** The same list while the issues read the same, so the boxes are not redrawn for nothing. */
function useSteadyIssues(issues: readonly FormulaIssue[]): readonly FormulaIssue[] {
  const [steady, setSteady] = useState(issues);
  if (!sameIssues(steady, issues)) {
    setSteady(issues);
    return issues;
  }
  return steady;
}

/**
 * The canvas: the open schema's tables and relations in the graph editor. Every change the
 * editor reports goes straight into the designer state (one new list each for nodes and
 * edges), which is the only copy of the canvas.
 */
export function DesignerCanvas() {
  const store = useStore();
  const nodes = useAtomValue(canvasNodesAtom);
  const edges = useAtomValue(canvasEdgesAtom);
  const readOnly = useAtomValue(schemaReadOnlyAtom);
  const tool = useAtomValue(activeToolAtom);
  const setTool = useSetAtom(activeToolAtom);
  const { screenToFlowPosition, fitView } = useReactFlow();
  const fitRequest = useAtomValue(canvasFitRequestAtom);
  const flowRef = useRef<HTMLDivElement>(null);
  const fittedFor = useRef<number | null>(null);

  // The view takes in every table, clear of the panels floating over the canvas's right.
  const fit = useCallback(() => {
    const pane = flowRef.current?.getBoundingClientRect();
    const overlay = document.querySelector("[data-canvas-overlay]")?.getBoundingClientRect();
    const covered = pane === undefined || overlay === undefined ? 0 : pane.right - overlay.left;
    void fitView({ padding: fitPadding(covered), maxZoom: 1 });
  }, [fitView]);

  useEffect(() => {
    // On opening, only a schema with tables is fitted: a schema opened empty keeps its view
    // when its first table is placed where the user clicked. Later, every replacement is.
    const opening = fittedFor.current === null;
    if (fittedFor.current === fitRequest) {
      return;
    }
    fittedFor.current = fitRequest;
    if (!opening || store.get(canvasNodesAtom).length > 0) {
      fit();
    }
  }, [fitRequest, fit, store]);

  useCanvasHistory();
  const issues = useSteadyIssues(useFormulaIssues());
  const boxSettings = useMemo<TableBoxSettings>(() => ({ readOnly, issues }), [readOnly, issues]);

  const onNodesChange = useCallback(
    (changes: NodeChangeset<FlowTable>) => {
      const before = { nodes: store.get(canvasNodesAtom), edges: store.get(canvasEdgesAtom) };
      const after = applyTableChanges(
        before.nodes,
        before.edges,
        changes,
        store.get(schemaReadOnlyAtom),
      );
      if (after.nodes !== before.nodes) {
        store.set(canvasNodesAtom, after.nodes);
      }
      if (after.edges !== before.edges) {
        store.set(canvasEdgesAtom, after.edges);
      }
    },
    [store],
  );

  const onEdgesChange = useCallback(
    (changes: EdgeChangeset<FlowRelation>) => {
      const before = store.get(canvasEdgesAtom);
      const after = applyRelationChanges(before, changes, store.get(schemaReadOnlyAtom));
      if (after !== before) {
        store.set(canvasEdgesAtom, after);
      }
    },
    [store],
  );

  const onConnect = useCallback(
    ({ source, target }: Connection) => {
      if (store.get(schemaReadOnlyAtom)) {
        return;
      }
      const before = store.get(canvasEdgesAtom);
      const after = connect(
        store.get(canvasNodesAtom),
        before,
        source,
        target,
        store.get(edgeLineStyleAtom),
      );
      if (after !== before) {
        store.set(canvasEdgesAtom, after);
      }
    },
    [store],
  );

  const onPaneClick = useCallback(
    (event: MouseEvent) => {
      if (store.get(activeToolAtom) !== "table" || store.get(schemaReadOnlyAtom)) {
        return;
      }
      const at = screenToFlowPosition({ x: event.clientX, y: event.clientY });
      store.set(canvasNodesAtom, addTable(store.get(canvasNodesAtom), at));
      // One table per choice of the tool; Shift held keeps it for the next one.
      if (!event.shiftKey) {
        setTool("select");
      }
    },
    [store, screenToFlowPosition, setTool],
  );

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !isEntryTarget(event.target)) {
        setTool("select");
      }
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [setTool]);

  // A relation that would give the template no drop-down says so on its arrow.
  const shownEdges = useMemo(() => {
    const problems = relationProblems(nodes, edges);
    if (problems.size === 0) {
      return asFlowEdges(edges);
    }
    return asFlowEdges(edges).map((edge) => {
      const problem = problems.get(edge.id);
      return problem === undefined
        ? edge
        : {
            ...edge,
            label: problem,
            style: { ...edge.style, stroke: PROBLEM_STROKE },
            labelStyle: PROBLEM_LABEL,
            labelBgStyle: PROBLEM_LABEL_BACKGROUND,
          };
    });
  }, [nodes, edges]);

  const editable = !readOnly;
  return (
    <TableBoxContext value={boxSettings}>
      <ReactFlow<FlowTable, FlowRelation>
        ref={flowRef}
        className={
          tool === "select"
            ? "dark"
            : "dark [&_.react-flow__node]:cursor-crosshair! [&_.react-flow__pane]:cursor-crosshair!"
        }
        nodes={asFlowNodes(nodes)}
        edges={shownEdges}
        nodeTypes={NODE_TYPES}
        onNodesChange={onNodesChange}
        onEdgesChange={onEdgesChange}
        onConnect={onConnect}
        onPaneClick={onPaneClick}
        connectionMode={ConnectionMode.Loose}
        nodesDraggable={tool === "select" && editable}
        nodesConnectable={tool !== "table" && editable}
        elementsSelectable={!(tool === "table" && editable)}
        deleteKeyCode={editable ? DELETE_KEYS : null}
        minZoom={MIN_ZOOM}
        ariaLabelConfig={SPANISH_LABELS}
        proOptions={HIDE_ATTRIBUTION}
      >
        <Background
          variant={BackgroundVariant.Dots}
          gap={20}
          size={1.5}
          color="var(--color-zinc-800)"
        />
      </ReactFlow>
    </TableBoxContext>
  );
}
