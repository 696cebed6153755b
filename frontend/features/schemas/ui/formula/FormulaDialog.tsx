import { useAtom, useAtomValue } from "jotai";
import { CircleAlert, CircleCheck, Info } from "lucide-react";
import {
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type SyntheticEvent,
} from "react";
import { Button } from "../../../../core/controls/Button";
import { ModalDialog } from "../../../../core/controls/ModalDialog";
import {
  canvasNodesAtom,
  formulaCatalogAtom,
  formulaEditorTargetAtom,
} from "../../state/designerAtoms";
import { setFormula } from "../../domain/canvasOperations";
import { canSaveDraft, draftFormula, type DraftCheck } from "../../domain/formulaDraft";
import {
  applySuggestion,
  formulaKeyAction,
  insertAt,
  suggestionContext,
  suggestionsFor,
  type Suggestion,
  type TextEdit,
} from "../../domain/formulaSuggestions";
import type { ColumnRow, FormulaEditorTarget, TableNode } from "../../domain/schemaModel";
import { useFormulaDraftCheck } from "./useFormulaDraftCheck";

const HELP =
  'Usa las columnas entre llaves y funciones de Excel. Se aceptan nombres en español (SI, SUMA, REDONDEAR) y ";" como separador.';

interface Opened {
  target: FormulaEditorTarget;
  /** Counts openings, so reopening the same column starts from its stored formula again. */
  serial: number;
}

const sameTarget = (a: FormulaEditorTarget | null, b: FormulaEditorTarget | null) =>
  a?.nodeId === b?.nodeId && a?.fieldName === b?.fieldName;

function findColumn(nodes: readonly TableNode[], target: FormulaEditorTarget | null) {
  const node = target === null ? undefined : nodes.find((item) => item.id === target.nodeId);
  const row = node?.data.rows.find((item) => item.fieldName === target?.fieldName);
  return node === undefined || row === undefined ? null : { node, row };
}

/** The formula of one column, written with a live check; open while a target is set. */
export function FormulaDialog() {
  const [target, setTarget] = useAtom(formulaEditorTargetAtom);
  const nodes = useAtomValue(canvasNodesAtom);
  const open = findColumn(nodes, target) !== null;

  // The dialog keeps showing the last column while it fades out, as a closed dialog still
  // does for 200 ms; a new opening starts a fresh editor.
  const [opened, setOpened] = useState<Opened | null>(null);
  const [wasOpen, setWasOpen] = useState(false);
  if (open !== wasOpen || (open && !sameTarget(opened?.target ?? null, target))) {
    setWasOpen(open);
    if (open && target !== null) {
      setOpened({ target, serial: (opened?.serial ?? 0) + 1 });
    }
  }
  const shown = findColumn(nodes, opened?.target ?? null);
  const titleId = useId();
  const close = () => setTarget(null);

  return (
    <ModalDialog isActive={open} onClose={close} labelledBy={titleId}>
      {shown !== null && opened !== null && (
        <FormulaEditor
          key={opened.serial}
          titleId={titleId}
          node={shown.node}
          row={shown.row}
          onClose={close}
        />
      )}
    </ModalDialog>
  );
}

interface FormulaEditorProps {
  titleId: string;
  node: TableNode;
  row: ColumnRow;
  onClose: () => void;
}

function FormulaEditor({ titleId, node, row, onClose }: FormulaEditorProps) {
  const [nodes, setNodes] = useAtom(canvasNodesAtom);
  const catalog = useAtomValue(formulaCatalogAtom);
  const hasFormula = (row.formula?.trim() ?? "") !== "";
  const [text, setText] = useState(row.formula ?? "");
  const [caret, setCaret] = useState(text.length);
  const areaRef = useRef<HTMLTextAreaElement>(null);
  // Where the caret must go once React has put a programmatic edit into the text area.
  const pendingCaret = useRef<number | null>(text.length);
  const listId = useId();
  const helpId = useId();

  const check = useFormulaDraftCheck(text, node.id, row.fieldName);
  const context = suggestionContext(text, caret);
  const otherColumns = node.data.rows.filter((item) => item.fieldName !== row.fieldName);
  const suggestions = suggestionsFor(context, otherColumns, catalog);
  const savable = canSaveDraft(check, hasFormula);

  useLayoutEffect(() => {
    const area = areaRef.current;
    if (area !== null && pendingCaret.current !== null) {
      // The dialog's focus trap moves the focus here when it opens (this is its first
      // control); only the caret is placed, so the trap still knows where focus came from.
      area.setSelectionRange(pendingCaret.current, pendingCaret.current);
      pendingCaret.current = null;
    }
  });

  const edit = (next: TextEdit) => {
    setText(next.text);
    setCaret(next.caret);
    pendingCaret.current = next.caret;
    areaRef.current?.focus();
  };

  const choose = (suggestion: Suggestion) => {
    if (context !== null) {
      edit(applySuggestion(text, caret, context, suggestion));
    }
  };

  const store = (formula: string | undefined) => {
    setNodes(setFormula(nodes, node.id, row.fieldName, formula));
    onClose();
  };
  const save = () => {
    if (savable) {
      store(draftFormula(check));
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    const action = formulaKeyAction(event, context, suggestions.length);
    if (action === "default") {
      return;
    }
    event.preventDefault();
    const first = suggestions[0];
    if (action === "complete" && first !== undefined) {
      choose(first);
    } else if (action === "save") {
      save();
    }
  };

  const trackCaret = (event: SyntheticEvent<HTMLTextAreaElement>) => {
    // Until React has put an edit of ours into the text area, its selection still
    // describes the old text (the select event of the very key that made the edit).
    if (pendingCaret.current === null) {
      setCaret(event.currentTarget.selectionStart);
    }
  };

  const insertChip = (name: string) => {
    const area = areaRef.current;
    const start = area?.selectionStart ?? caret;
    const end = area?.selectionEnd ?? caret;
    edit(insertAt(text, start, end, `{${name}}`));
  };

  return (
    <section className="flex w-[34rem] max-w-full flex-col gap-4 rounded-xl border border-zinc-800 bg-[#0B0B0C] p-5 text-zinc-200 shadow-2xl">
      <header className="flex flex-col gap-1">
        <h2 id={titleId} className="text-base font-semibold text-white">
          Fórmula de la columna
        </h2>
        <p className="font-mono text-xs text-zinc-400">
          {node.data.headerTable}.{row.fieldName} · {row.type}
        </p>
      </header>

      <div className="flex flex-col gap-2">
        {/* The suggestions float over what follows, so the dialog keeps its size and place
            while the user types. */}
        <div className="relative">
          <textarea
            ref={areaRef}
            rows={2}
            spellCheck={false}
            value={text}
            placeholder="{cantidad}*{precio_unitario}"
            aria-label="Fórmula"
            aria-describedby={helpId}
            aria-controls={suggestions.length > 0 ? listId : undefined}
            aria-activedescendant={suggestions.length > 0 ? `${listId}-0` : undefined}
            aria-autocomplete="list"
            className="block w-full resize-none rounded-lg border border-zinc-800 bg-black px-3 py-2 font-mono text-sm text-white placeholder:text-zinc-500 focus:border-zinc-600 focus:outline-none"
            onChange={(event) => {
              setText(event.target.value);
              setCaret(event.target.selectionStart);
            }}
            onSelect={trackCaret}
            onKeyDown={onKeyDown}
          />
          {suggestions.length > 0 && (
            <ul
              id={listId}
              role="listbox"
              aria-label="Sugerencias"
              className="absolute inset-x-0 top-full z-10 mt-1 flex max-h-52 flex-col overflow-auto rounded-lg border border-zinc-700 bg-[#0E0E10] py-1 shadow-xl shadow-black/60"
            >
              {suggestions.map((suggestion, index) => (
                <li
                  key={suggestion.label}
                  id={`${listId}-${index}`}
                  role="option"
                  aria-selected={index === 0}
                  className={`flex cursor-pointer items-baseline justify-between gap-4 px-3 py-1.5 text-sm hover:bg-white/5 ${index === 0 ? "bg-white/[0.04]" : ""}`}
                  // Keeps the focus (and the caret) in the text area.
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => choose(suggestion)}
                >
                  <span className="shrink-0 font-mono whitespace-nowrap text-white">
                    {suggestion.label}
                  </span>
                  <span className="min-w-0 truncate text-xs text-zinc-400">{suggestion.hint}</span>
                </li>
              ))}
            </ul>
          )}
        </div>
        <p id={helpId} className="text-xs leading-relaxed text-zinc-400">
          {HELP}
        </p>
      </div>

      {otherColumns.length > 0 && (
        <div className="flex flex-wrap gap-1.5" aria-label="Columnas de la tabla" role="group">
          {otherColumns.map((column) => (
            <button
              key={column.fieldName}
              type="button"
              className="rounded-md border border-zinc-800 bg-white/[0.03] px-2 py-0.5 font-mono text-xs text-zinc-300 hover:border-zinc-700 hover:text-white focus-visible:outline-2 focus-visible:outline-accent"
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => insertChip(column.fieldName)}
            >
              {`{${column.fieldName}}`}
            </button>
          ))}
        </div>
      )}

      <FormulaStatus check={check} hasFormula={hasFormula} />

      <footer className="flex items-center gap-2">
        {hasFormula && (
          <Button
            variant="ghost"
            className="text-red-300! hover:text-red-200!"
            onClick={() => store(undefined)}
          >
            Quitar fórmula
          </Button>
        )}
        <div className="ml-auto flex gap-2">
          <Button onClick={onClose}>Cancelar</Button>
          <Button variant="primary" disabled={!savable} onClick={save}>
            Guardar
          </Button>
        </div>
      </footer>
    </section>
  );
}

function FormulaStatus({ check, hasFormula }: { check: DraftCheck; hasFormula: boolean }) {
  const box = "flex flex-col gap-1 rounded-lg border px-3 py-2 text-sm";
  return (
    <div role="status" aria-live="polite" data-testid="formula-status">
      {check.state === "empty" && (
        <div className={`${box} border-zinc-800 text-zinc-400`}>
          <p className="flex items-center gap-1.5">
            <Info aria-hidden size={14} className="shrink-0" />
            {hasFormula
              ? "Sin fórmula: la columna se completará a mano."
              : "Escribe una fórmula para validarla."}
          </p>
        </div>
      )}
      {check.state === "valid" && (
        <div className={`${box} border-accent/30 bg-accent/5`}>
          <p className="flex items-center text-accent">
            <CircleCheck aria-hidden size={14} className="shrink-0" />
            <span className="whitespace-pre-wrap">
              {" Fórmula válida"}
              {check.unverified && (
                <span className="text-amber-300">
                  {" · funciones sin verificar (sin conexión)"}
                </span>
              )}
            </span>
          </p>
          <p className="font-mono text-xs break-all text-zinc-300">{`= ${check.normalized}`}</p>
        </div>
      )}
      {check.state === "invalid" && (
        <div className={`${box} border-red-500/30 bg-red-500/5 text-red-300`}>
          <p className="flex items-start gap-1.5">
            <CircleAlert aria-hidden size={14} className="mt-0.5 shrink-0" />
            {check.message}
          </p>
        </div>
      )}
    </div>
  );
}
