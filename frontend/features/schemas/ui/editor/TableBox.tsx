import {
  Handle,
  NodeResizer,
  Position,
  useReactFlow,
  useUpdateNodeInternals,
  type NodeProps,
} from "@xyflow/react";
import { useSetAtom } from "jotai";
import { Plus, X } from "lucide-react";
import {
  memo,
  use,
  useCallback,
  useRef,
  useState,
  type CSSProperties,
  type FocusEvent,
  type KeyboardEvent,
  type PointerEvent,
} from "react";
import { DESIGNER_TYPES } from "../../../../core/validation/columnChecks";
import {
  canvasEdgesAtom,
  canvasNodesAtom,
  formulaEditorTargetAtom,
} from "../../state/designerAtoms";
import {
  addColumn,
  removeColumn,
  renameColumn,
  renameRelationColumn,
  renameTable,
  resizeTable,
} from "../../domain/canvasOperations";
import { typeLabel } from "../../domain/columnTypes";
import type { ColumnRow, FormulaIssue } from "../../domain/schemaModel";
import { issueMatches } from "../useFormulaIssues";
import type { FlowTable } from "./canvasChanges";
import {
  columnEntryOutcome,
  columnRenameOutcome,
  tableRenameOutcome,
  type RenameOutcome,
} from "./columnEntry";
import { formulaBadge, type BadgeTone } from "./formulaBadge";
import { TableBoxContext } from "./tableBoxContext";

export const MIN_BOX = { width: 180, height: 80 } as const;

const HANDLE_STYLE: CSSProperties = {
  width: 12,
  height: 12,
  background: "var(--color-primary)",
  border: "2px solid var(--color-zinc-950)",
};

/** The box's frame (1 px each side) is outside the content it measures. */
const FRAME = 2;

interface Size {
  width: number;
  height: number;
}

/**
 * The content's own size, as if the box did not clip it: the height it takes, and the
 * width it would take if nothing stretched it to the box. Measured on screen and divided by
 * the canvas's zoom, then rounded up: the whole-pixel offset sizes round a fraction down,
 * and a box a fraction too narrow cuts the longest name short.
 */
function contentSize(content: HTMLElement, zoom: number): Size {
  const stretched = content.style.width;
  content.style.width = "max-content";
  const { width, height } = content.getBoundingClientRect();
  content.style.width = stretched;
  return {
    width: Math.ceil(width / zoom) + FRAME,
    height: Math.ceil(height / zoom) + FRAME,
  };
}

function TableBoxView({ id, data, selected, width, height }: NodeProps<FlowTable>) {
  const { readOnly, issues } = use(TableBoxContext);
  const setNodes = useSetAtom(canvasNodesAtom);
  const setEdges = useSetAtom(canvasEdgesAtom);
  const openFormula = useSetAtom(formulaEditorTargetAtom);
  const updateNodeInternals = useUpdateNodeInternals();
  const { getViewport } = useReactFlow();
  const zoom = () => getViewport().zoom;
  const boxRef = useRef<HTMLDivElement>(null);
  const contentRef = useRef<HTMLDivElement>(null);
  const remembered = useRef<Size | null>(null);
  const [adding, setAdding] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [overResizer, setOverResizer] = useState(false);
  /** What is being renamed in place: the heading (null column) or a column, or nothing. */
  const [renaming, setRenaming] = useState<{ column: string | null } | null>(null);

  const resize = useCallback(
    (size: Size) => setNodes((nodes) => resizeTable(nodes, id, size.width, size.height)),
    [setNodes, id],
  );

  const currentSize = (): Size => ({
    width: width ?? boxRef.current?.offsetWidth ?? MIN_BOX.width,
    height: height ?? boxRef.current?.offsetHeight ?? MIN_BOX.height,
  });

  const openRow = () => {
    if (adding) {
      return;
    }
    const size = currentSize();
    remembered.current = size;
    setAdding(true);
    // The row is drawn first, then the box grows to show it.
    requestAnimationFrame(() => {
      const content = contentRef.current;
      if (content === null) {
        return;
      }
      resize({
        width: Math.max(size.width, MIN_BOX.width),
        height: Math.max(contentSize(content, zoom()).height, size.height, MIN_BOX.height),
      });
    });
  };

  const closeRow = (entry: { name: string; type: string } | null) => {
    if (!adding) {
      return;
    }
    setAdding(false);
    const outcome = entry === null ? null : columnEntryOutcome(entry.name, entry.type, data.rows);
    if (outcome?.kind === "add") {
      setNodes((nodes) => addColumn(nodes, id, outcome.row));
      setMessage(null);
      // The handles sit at the box's middle, which moved with the new line.
      requestAnimationFrame(() => updateNodeInternals(id));
      return;
    }
    if (outcome?.kind === "refuse") {
      setMessage(outcome.message);
    }
    if (remembered.current !== null) {
      resize(remembered.current);
    }
  };

  /** Applies a rename that passed its checks; a refusal is said under the box. */
  const settleRename = (outcome: RenameOutcome | null, apply: (name: string) => void) => {
    setRenaming(null);
    if (outcome?.kind === "rename") {
      apply(outcome.name);
      setMessage(null);
    } else if (outcome?.kind === "refuse") {
      setMessage(outcome.message);
    }
  };

  const renameHeading = (name: string | null) => {
    settleRename(name === null ? null : tableRenameOutcome(name, data.headerTable), (next) =>
      setNodes((nodes) => renameTable(nodes, id, next)),
    );
  };

  const renameLine = (current: string, name: string | null) => {
    settleRename(name === null ? null : columnRenameOutcome(name, current, data.rows), (next) => {
      setNodes((nodes) => renameColumn(nodes, id, current, next));
      setEdges((edges) => renameRelationColumn(edges, id, current, next));
    });
  };

  const removeLine = (fieldName: string) => {
    setNodes((nodes) => removeColumn(nodes, id, fieldName));
    setMessage(null);
    requestAnimationFrame(() => updateNodeInternals(id));
  };

  const fitToContent = () => {
    const content = contentRef.current;
    if (content === null) {
      return;
    }
    const size = contentSize(content, zoom());
    resize({
      width: Math.max(size.width, MIN_BOX.width),
      height: Math.max(size.height, MIN_BOX.height),
    });
  };

  const onResizerPointer = (event: PointerEvent) => {
    const target = event.target as Element;
    setOverResizer(target.closest(".react-flow__resize-control") !== null);
  };

  const editable = !readOnly;
  return (
    <div
      className="relative h-full w-full"
      onPointerOver={editable ? onResizerPointer : undefined}
      onPointerLeave={() => setOverResizer(false)}
      onDoubleClick={(event) => {
        if (editable && (event.target as Element).closest(".react-flow__resize-control.line")) {
          fitToContent();
        }
      }}
    >
      <NodeResizer
        isVisible={selected && editable}
        minWidth={MIN_BOX.width}
        minHeight={MIN_BOX.height}
        color="var(--color-primary)"
      />
      <Handle type="target" position={Position.Left} style={HANDLE_STYLE} />
      <div
        ref={boxRef}
        // A box taller than it may be scrolls; while it can, the wheel scrolls it instead of
        // zooming the canvas.
        onPointerEnter={(event) => {
          const box = event.currentTarget;
          box.classList.toggle("nowheel", box.scrollHeight > box.clientHeight);
        }}
        className={`h-full w-full overflow-x-hidden overflow-y-auto rounded-lg border bg-[#0B0B0C] transition-colors ${
          overResizer || selected ? "border-primary" : "border-zinc-700"
        }`}
      >
        <div ref={contentRef} className="w-full">
          <div className="flex items-center justify-between gap-2 border-b border-zinc-800 px-3 py-2">
            {renaming?.column === null ? (
              <InlineName
                value={data.headerTable}
                label="Nombre de la tabla"
                onClose={renameHeading}
              />
            ) : (
              <span
                className="truncate text-sm font-semibold text-white"
                title={editable ? "Doble clic para cambiar el nombre" : undefined}
                onDoubleClick={editable ? () => setRenaming({ column: null }) : undefined}
              >
                {data.headerTable}
              </span>
            )}
            {editable && (
              <button
                type="button"
                aria-label={`Agregar columna a ${data.headerTable}`}
                title="Agregar columna"
                onClick={openRow}
                className="nodrag flex h-6 w-6 shrink-0 items-center justify-center rounded-md text-zinc-300 hover:bg-white/10 hover:text-white focus-visible:outline-2 focus-visible:outline-primary"
              >
                <Plus aria-hidden className="h-4 w-4" />
              </button>
            )}
          </div>
          <ul className="py-1">
            {data.rows.map((row) => (
              <ColumnLine
                key={row.fieldName}
                row={row}
                issue={issues.find((issue) => issueMatches(issue, data.headerTable, row.fieldName))}
                readOnly={readOnly}
                onOpen={() => openFormula({ nodeId: id, fieldName: row.fieldName })}
                renaming={renaming?.column === row.fieldName}
                onStartRename={() => setRenaming({ column: row.fieldName })}
                onRename={(name) => renameLine(row.fieldName, name)}
                onRemove={() => removeLine(row.fieldName)}
              />
            ))}
          </ul>
          {adding && <AddColumnRow onClose={closeRow} />}
        </div>
      </div>
      <Handle type="source" position={Position.Right} style={HANDLE_STYLE} />
      {message !== null && (
        <p role="alert" className="absolute top-full left-0 mt-1 w-max text-xs text-red-400">
          {message}
        </p>
      )}
    </div>
  );
}

/**
 * Where the box stands is the graph editor's business: moving it must not redraw its
 * content, so only what the content shows is compared.
 */
function sameBox(a: NodeProps<FlowTable>, b: NodeProps<FlowTable>): boolean {
  return (
    a.id === b.id &&
    a.data === b.data &&
    a.selected === b.selected &&
    a.width === b.width &&
    a.height === b.height &&
    a.isConnectable === b.isConnectable
  );
}

/** One table box of the canvas; a change to one box or a move of it redraws no other. */
export const TableBox = memo(TableBoxView, sameBox);

interface BadgeProps {
  row: ColumnRow;
  issue: FormulaIssue | undefined;
  readOnly: boolean;
  onOpen: () => void;
}

interface ColumnLineProps extends BadgeProps {
  renaming: boolean;
  onStartRename: () => void;
  /** The name typed, or null to keep the one it had. */
  onRename: (name: string | null) => void;
  onRemove: () => void;
}

const LINE_ACTION =
  "nodrag flex h-5 w-5 shrink-0 items-center justify-center rounded text-zinc-400 opacity-0 group-hover:opacity-100 hover:bg-white/10 hover:text-red-400 focus-visible:opacity-100 focus-visible:outline-2 focus-visible:outline-primary";

function ColumnLine({ renaming, onStartRename, onRename, onRemove, ...badge }: ColumnLineProps) {
  const { row, readOnly } = badge;
  return (
    <li className="group flex items-center gap-2 px-3 py-1 text-xs">
      {renaming ? (
        <InlineName value={row.fieldName} label="Nombre de la columna" onClose={onRename} />
      ) : (
        <span
          className="min-w-0 flex-1 truncate text-zinc-200"
          title={readOnly ? undefined : "Doble clic para cambiar el nombre"}
          onDoubleClick={readOnly ? undefined : onStartRename}
        >
          {row.fieldName}
        </span>
      )}
      <span className="shrink-0 text-zinc-400">{typeLabel(row.type)}</span>
      <FormulaBadge {...badge} />
      {!readOnly && (
        <button
          type="button"
          aria-label={`Quitar la columna ${row.fieldName}`}
          title="Quitar la columna"
          onClick={onRemove}
          className={LINE_ACTION}
        >
          <X aria-hidden className="h-3.5 w-3.5" />
        </button>
      )}
    </li>
  );
}

interface InlineNameProps {
  value: string;
  label: string;
  /** The text to commit, or null to cancel. */
  onClose: (name: string | null) => void;
}

/** A name edited where it is shown: Enter or leaving the field commits, Escape cancels. */
function InlineName({ value, label, onClose }: InlineNameProps) {
  const [text, setText] = useState(value);
  // Closing unmounts the field, and some engines report that as a blur: answer once.
  const closed = useRef(false);
  const close = (name: string | null) => {
    if (!closed.current) {
      closed.current = true;
      onClose(name);
    }
  };
  return (
    <input
      autoFocus
      value={text}
      aria-label={label}
      onFocus={(event) => event.currentTarget.select()}
      onChange={(event) => setText(event.target.value)}
      onBlur={() => close(text)}
      onKeyDown={(event) => {
        if (event.key === "Enter") {
          event.preventDefault();
          close(text);
        } else if (event.key === "Escape") {
          event.preventDefault();
          event.stopPropagation();
          close(null);
        }
      }}
      className="nodrag min-w-0 flex-1 rounded border border-primary bg-black px-1 py-0.5 text-xs text-white focus:outline-none"
    />
  );
}

const BADGE =
  "flex h-5 shrink-0 items-center rounded px-1 font-mono text-[11px] leading-none italic";

const TONES: Record<BadgeTone, string> = {
  error: "bg-red-500/15 text-red-400",
  formula: "bg-primary/15 text-primary",
  // Faint and shown only while the column is pointed at (or the badge has the focus).
  empty: "text-zinc-400 opacity-0 group-hover:opacity-100 focus-visible:opacity-100",
};

function FormulaBadge({ row, issue, readOnly, onOpen }: BadgeProps) {
  const badge = formulaBadge(row, issue, readOnly);
  if (badge === null) {
    return null;
  }
  const look = `${BADGE} ${TONES[badge.tone]}`;
  if (readOnly) {
    return (
      <span role="img" aria-label={badge.label} title={badge.label} className={look}>
        fx
      </span>
    );
  }
  return (
    <button
      type="button"
      aria-label={`${badge.label} (${row.fieldName})`}
      title={badge.label}
      onClick={onOpen}
      className={`nodrag ${look} hover:bg-white/10 focus-visible:outline-2 focus-visible:outline-primary`}
    >
      fx
    </button>
  );
}

interface AddColumnRowProps {
  /** The entry to commit, or null to cancel. */
  onClose: (entry: { name: string; type: string } | null) => void;
}

function AddColumnRow({ onClose }: AddColumnRowProps) {
  const [name, setName] = useState("");
  const [type, setType] = useState<string>(DESIGNER_TYPES[0]);
  // Closing unmounts the row, and some engines report that as a blur: answer once.
  const closed = useRef(false);
  const close = (entry: { name: string; type: string } | null) => {
    if (!closed.current) {
      closed.current = true;
      onClose(entry);
    }
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Enter") {
      event.preventDefault();
      close({ name, type });
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      close(null);
    }
  };
  const onBlur = (event: FocusEvent<HTMLDivElement>) => {
    if (!event.currentTarget.contains(event.relatedTarget)) {
      close({ name, type });
    }
  };
  return (
    <div
      className="nodrag flex items-center gap-1 px-2 pt-1 pb-2"
      onKeyDown={onKeyDown}
      onBlur={onBlur}
    >
      <input
        autoFocus
        value={name}
        onChange={(event) => setName(event.target.value)}
        placeholder="Nombre"
        aria-label="Nombre de la columna"
        className="min-w-0 flex-1 rounded border border-zinc-700 bg-black px-2 py-1 text-xs text-white placeholder:text-zinc-400 focus:border-primary focus:outline-none"
      />
      <select
        value={type}
        onChange={(event) => setType(event.target.value)}
        aria-label="Tipo de la columna"
        className="rounded border border-zinc-700 bg-black px-1 py-1 text-xs text-zinc-200 focus:border-primary focus:outline-none"
      >
        {DESIGNER_TYPES.map((option) => (
          <option key={option} value={option}>
            {typeLabel(option)}
          </option>
        ))}
      </select>
    </div>
  );
}
