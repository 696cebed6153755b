import { useAtomValue, useSetAtom } from "jotai";
import { FileSpreadsheet, Upload, X } from "lucide-react";
import {
  useEffect,
  useRef,
  useState,
  type ChangeEvent,
  type DragEvent,
  type FormEvent,
  type MouseEvent,
} from "react";
import { Button } from "../../../core/controls/Button";
import { userMessageOf } from "../domain/errorText";
import {
  documentStagedAtom,
  ingestionLimitsAtom,
  stagedFileNameAtom,
  uploadProgressAtom,
} from "../state/loaderAtoms";
import { acceptedFilesText, rowLimitsText } from "../domain/limitsText";
import { useLoaderExecutors } from "./useLoaderExecutors";
import { Spinner } from "../../../core/controls/Spinner";
import type { WorkbookSource } from "../domain/workbookSource";

const UPLOAD_FAILED = "Error al subir el archivo";
const CHOOSER_FAILED = "No se pudo abrir el selector de archivos";

interface UploadFormProps {
  /** Told the selected file, or null when the selection is cleared. */
  onFileChange?: (file: WorkbookSource | null) => void;
}

/** The drop zone: picks or takes a dropped workbook, checks it, and uploads it. */
export function UploadForm({ onFileChange }: UploadFormProps) {
  const {
    loadIngestionLimitsExecutor,
    validatorService,
    uploadSpreadsheetExecutor,
    workbookChooser,
  } = useLoaderExecutors();
  const limits = useAtomValue(ingestionLimitsAtom);
  const setProgress = useSetAtom(uploadProgressAtom);
  const setStaged = useSetAtom(documentStagedAtom);
  const setStagedName = useSetAtom(stagedFileNameAtom);

  const [dragging, setDragging] = useState(false);
  const [file, setFile] = useState<WorkbookSource | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [uploading, setUploading] = useState(false);
  // Read synchronously by drops and submits that arrive before the next render.
  const uploadingNow = useRef(false);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    void loadIngestionLimitsExecutor.execute();
  }, [loadIngestionLimitsExecutor]);

  const extensions = validatorService.allowedExtensions;

  const select = (next: WorkbookSource | null) => {
    setFile(next);
    onFileChange?.(next);
  };

  const resetProgress = () => {
    setProgress(0);
    setStagedName("");
    setStaged(false);
  };

  const take = (picked: WorkbookSource) => {
    const problem = validatorService.validateFile(picked, limits.maxFileBytes);
    if (problem !== null) {
      setError(problem);
      select(null);
      resetProgress();
      return;
    }
    setError(null);
    select(picked);
    setProgress(0);
    setStaged(true);
    setStagedName(picked.name);
  };

  // In the desktop host the native chooser picks the workbook, so that the host can send
  // it from the disk; a dropped file still goes from the page.
  const openPicker = () => {
    if (uploadingNow.current) {
      return;
    }
    if (!workbookChooser.isAvailable()) {
      input.current?.click();
      return;
    }
    workbookChooser.choose(extensions).then(
      (chosen) => {
        if (chosen !== null && !uploadingNow.current) {
          take(chosen);
        }
      },
      () => setError(CHOOSER_FAILED),
    );
  };

  const onPicked = (event: ChangeEvent<HTMLInputElement>) => {
    const picked = event.target.files?.[0];
    // Emptied so that picking the same file again is noticed.
    event.target.value = "";
    if (picked !== undefined) {
      take(picked);
    }
  };

  const onDragOver = (event: DragEvent) => {
    event.preventDefault();
    setDragging(true);
  };

  const onDragLeave = (event: DragEvent) => {
    event.preventDefault();
    setDragging(false);
  };

  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    setDragging(false);
    const dropped = event.dataTransfer.files[0];
    if (!uploadingNow.current && dropped !== undefined) {
      take(dropped);
    }
  };

  const remove = (event: MouseEvent) => {
    event.stopPropagation();
    select(null);
    setError(null);
    resetProgress();
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (file === null || uploadingNow.current) {
      return;
    }
    uploadingNow.current = true;
    setUploading(true);
    setError(null);
    setStaged(true);
    setStagedName(file.name);
    try {
      await uploadSpreadsheetExecutor.execute({ name: file.name, size: file.size }, file);
    } catch (failure) {
      setError(userMessageOf(failure, UPLOAD_FAILED));
      select(null);
      resetProgress();
    } finally {
      uploadingNow.current = false;
      setUploading(false);
    }
  };

  const zoneTone = dragging
    ? "border-accent bg-accent/10"
    : "border-zinc-700 bg-panel hover:border-zinc-500";

  return (
    <form onSubmit={submit} noValidate>
      <div
        data-testid="drop-zone"
        onClick={openPicker}
        onDragEnter={onDragOver}
        onDragOver={onDragOver}
        onDragLeave={onDragLeave}
        onDrop={onDrop}
        className={`flex cursor-pointer flex-col items-center gap-4 rounded-2xl border-2 border-dashed px-6 py-8 text-center transition-colors ${zoneTone} ${uploading ? "cursor-wait" : ""}`}
      >
        <input
          ref={input}
          type="file"
          hidden
          data-testid="file-input"
          accept={extensions.join(",")}
          onChange={onPicked}
        />
        {file !== null ? (
          <div className="flex max-w-full items-center gap-3 rounded-xl border border-zinc-800 bg-black/40 px-4 py-3">
            {uploading ? (
              <Spinner className="size-5 text-accent" />
            ) : (
              <FileSpreadsheet aria-hidden="true" className="size-5 shrink-0 text-accent" />
            )}
            <span className="truncate text-sm text-white">{file.name}</span>
            {!uploading && (
              <button
                type="button"
                aria-label="Quitar archivo"
                onClick={remove}
                className="rounded-md p-1 text-zinc-500 transition-colors hover:bg-red-500/10 hover:text-red-400"
              >
                <X aria-hidden="true" className="size-4" />
              </button>
            )}
          </div>
        ) : (
          <>
            <span className="flex size-12 items-center justify-center rounded-full border border-zinc-700 bg-white/[0.04]">
              <Upload aria-hidden="true" className="size-5 text-accent" />
            </span>
            <div className="space-y-1">
              <p className="text-sm font-medium text-white">Arrastra y suelta un archivo aquí</p>
              <p className="text-xs text-zinc-400">
                {acceptedFilesText(extensions, limits.maxFileBytes)}
              </p>
              <p className="text-xs text-zinc-400">{rowLimitsText(limits)}</p>
            </div>
            <button
              type="button"
              onClick={(event) => {
                event.stopPropagation();
                openPicker();
              }}
              className="text-sm font-medium text-accent underline-offset-4 hover:text-accent-hover hover:underline"
            >
              Cargar archivo
            </button>
          </>
        )}
        <Button
          type="submit"
          variant="primary"
          className="w-full"
          disabled={file === null || uploading}
          onClick={(event) => event.stopPropagation()}
        >
          Subir archivo
        </Button>
      </div>
      {error !== null && (
        <p role="alert" className="mt-3 text-sm text-red-400">
          {error}
        </p>
      )}
    </form>
  );
}
