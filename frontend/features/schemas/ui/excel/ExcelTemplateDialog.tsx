import { Spinner } from "../../../../core/controls/Spinner";
import { useAtom, useAtomValue, useSetAtom } from "jotai";
import { AlertTriangle, FileSpreadsheet, FolderOpen, XCircle } from "lucide-react";
import { useId, useState } from "react";
import { Button } from "../../../../core/controls/Button";
import { ModalDialog } from "../../../../core/controls/ModalDialog";
import {
  canvasEdgesAtom,
  canvasNodesAtom,
  currentSchemaIdAtom,
  currentSchemaNameAtom,
  excelDialogOpenAtom,
  formulaEditorTargetAtom,
  schemaReadOnlyAtom,
} from "../../state/designerAtoms";
import {
  canGenerateExcel,
  excelSentence,
  templateContents,
  formulaIssueTarget,
  sheetNames,
} from "../../domain/excelDialogText";
import { canvasToDefinition } from "../../domain/canvasToDefinition";
import type { FormulaIssue } from "../../domain/schemaModel";
import {
  readLastTemplateDirectory,
  writeLastTemplateDirectory,
} from "../../usecases/templates/lastTemplateDirectory";
import { useFormulaIssues } from "../useFormulaIssues";
import { useSchemaExecutors } from "../useSchemaExecutors";

const CHOOSER_FAILED = "No se pudo abrir el selector de carpetas";

function messageOf(error: unknown): string {
  return (error instanceof Error && error.message) || CHOOSER_FAILED;
}

/** "Generar plantilla Excel" for the open schema; open while its flag is set. */
export function ExcelTemplateDialog() {
  const [isOpen, setOpen] = useAtom(excelDialogOpenAtom);
  const schemaId = useAtomValue(currentSchemaIdAtom);
  const name = useAtomValue(currentSchemaNameAtom);
  const readOnly = useAtomValue(schemaReadOnlyAtom);
  const nodes = useAtomValue(canvasNodesAtom);
  const edges = useAtomValue(canvasEdgesAtom);
  const setFormulaTarget = useSetAtom(formulaEditorTargetAtom);
  const issues = useFormulaIssues();
  const { selectTemplateDirectoryExecutor, generateExcelTemplateExecutor } = useSchemaExecutors();
  const ids = useId();

  const [folder, setFolder] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [choosing, setChoosing] = useState(false);
  const [wasOpen, setWasOpen] = useState(false);
  // Each opening starts from the folder chosen last time, read while rendering the opening
  // so the first frame already shows it.
  if (isOpen !== wasOpen) {
    setWasOpen(isOpen);
    if (isOpen) {
      setFolder(readLastTemplateDirectory());
      setError(null);
    }
  }

  const hostAvailable = selectTemplateDirectoryExecutor.isAvailable();
  const sheets = sheetNames(nodes);
  const sentence = excelSentence(templateContents(canvasToDefinition(nodes, edges)));
  const ready = canGenerateExcel({
    hostAvailable,
    schemaOpen: schemaId !== null,
    sheets: sheets.length,
    folder,
    formulaIssues: issues.length,
  });

  const close = () => setOpen(false);

  const choose = async () => {
    setError(null);
    setChoosing(true);
    try {
      const chosen = await selectTemplateDirectoryExecutor.execute();
      if (chosen !== null) {
        writeLastTemplateDirectory(chosen);
        setFolder(chosen);
      }
    } catch (failure) {
      setError(messageOf(failure));
    } finally {
      setChoosing(false);
    }
  };

  const edit = (issue: FormulaIssue) => {
    const target = formulaIssueTarget(nodes, issue);
    if (target !== null) {
      close();
      setFormulaTarget(target);
    }
  };

  const generate = () => {
    if (!ready || schemaId === null) {
      return;
    }
    close();
    // The outcome arrives as a notice that follows the template to its download.
    void generateExcelTemplateExecutor.execute(schemaId, folder);
  };

  return (
    <ModalDialog isActive={isOpen} onClose={close} labelledBy={`${ids}-title`}>
      <div className="flex w-[30rem] max-w-full flex-col gap-4 rounded-2xl border border-white/10 bg-panel p-6 shadow-2xl shadow-black/70">
        <div className="flex items-start gap-3">
          <FileSpreadsheet aria-hidden="true" className="mt-0.5 size-5 shrink-0 text-primary" />
          <div className="min-w-0">
            <h2 id={`${ids}-title`} className="text-lg font-semibold text-white">
              Generar plantilla Excel
            </h2>
            <p className="truncate text-sm text-zinc-400">{`${name}.xlsx`}</p>
          </div>
        </div>

        <p className="text-sm leading-relaxed text-zinc-300">
          {sentence.before}
          <strong className="font-semibold text-primary">{sentence.highlighted}</strong>
          {sentence.after}
        </p>

        {sheets.length > 0 && (
          <ul aria-label="Hojas" className="flex flex-wrap gap-1.5">
            {sheets.map((sheet, index) => (
              <li
                key={index}
                className="rounded-full border border-white/10 bg-white/[0.04] px-2.5 py-0.5 text-xs text-zinc-200"
              >
                {sheet}
              </li>
            ))}
          </ul>
        )}

        <div className="flex flex-col gap-1.5">
          <span id={`${ids}-folder`} className="text-sm font-medium text-zinc-300">
            Guardar en
          </span>
          <div className="flex items-center gap-2">
            <p
              aria-labelledby={`${ids}-folder`}
              title={folder === "" ? undefined : folder}
              className={`min-w-0 flex-1 truncate rounded-lg border border-zinc-800 px-3 py-2 text-sm ${folder === "" ? "text-zinc-400" : "text-zinc-200"}`}
            >
              {folder === "" ? "Ninguna carpeta seleccionada" : folder}
            </p>
            <Button onClick={() => void choose()} disabled={!hostAvailable || choosing}>
              {choosing ? <Spinner /> : <FolderOpen aria-hidden="true" className="size-4" />}
              Elegir ruta
            </Button>
          </div>
        </div>

        {!hostAvailable && (
          <p className="flex items-center gap-1.5 text-sm text-amber-300">
            <AlertTriangle aria-hidden="true" className="size-4 shrink-0" /> Elegir carpeta y
            descargar solo funciona en la app de escritorio.
          </p>
        )}

        {issues.length > 0 && (
          <div className="rounded-lg border border-red-500/40 bg-red-500/10 p-3 text-sm text-red-300">
            <p className="flex items-center gap-1.5 font-medium">
              <XCircle aria-hidden="true" className="size-4 shrink-0" /> Corrige estas formulas
              antes de generar el Excel
            </p>
            <ul className="mt-2 flex flex-col gap-1.5">
              {issues.map((issue, index) => (
                <li key={index} className="flex items-start justify-between gap-3">
                  <span className="min-w-0 break-words">{`${issue.table}.${issue.column}: ${issue.message}`}</span>
                  {!readOnly && (
                    <button
                      type="button"
                      aria-label={`Editar ${issue.table}.${issue.column}`}
                      onClick={() => edit(issue)}
                      className="shrink-0 rounded-md border border-red-400/40 px-2 py-0.5 text-xs text-red-200 hover:bg-red-500/20 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent"
                    >
                      Editar
                    </button>
                  )}
                </li>
              ))}
            </ul>
          </div>
        )}

        {error !== null && (
          <p role="alert" className="text-sm text-red-400">
            {error}
          </p>
        )}

        <div className="flex justify-end gap-2">
          <Button onClick={close}>Ahora no</Button>
          <Button variant="primary" disabled={!ready} onClick={generate}>
            Generar Excel
          </Button>
        </div>
      </div>
    </ModalDialog>
  );
}
