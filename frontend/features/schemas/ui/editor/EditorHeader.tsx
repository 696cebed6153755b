import { useAtomValue, useSetAtom } from "jotai";
import { ArrowLeft, FileSpreadsheet, Lock } from "lucide-react";
import { Button } from "../../../../core/controls/Button";
import {
  currentSchemaNameAtom,
  currentSyncStateAtom,
  excelDialogOpenAtom,
  schemaReadOnlyAtom,
} from "../../state/designerAtoms";

interface EditorHeaderProps {
  onBack: () => void;
  leaving: boolean;
}

/** The way back to the list, the schema's name and state, and the Excel template dialog. */
export function EditorHeader({ onBack, leaving }: EditorHeaderProps) {
  const name = useAtomValue(currentSchemaNameAtom);
  const readOnly = useAtomValue(schemaReadOnlyAtom);
  const syncState = useAtomValue(currentSyncStateAtom);
  const openExcel = useSetAtom(excelDialogOpenAtom);
  return (
    <header className="flex h-14 shrink-0 items-center gap-3 border-b border-zinc-800 bg-[#0B0B0C] px-4">
      <Button variant="ghost" className="px-2" onClick={onBack} disabled={leaving}>
        <ArrowLeft aria-hidden className="h-4 w-4" />
        {" Volver"}
      </Button>
      <h1 className="min-w-0 truncate text-base font-semibold text-white">{name}</h1>
      {readOnly ? (
        <span className="inline-flex shrink-0 items-center gap-1 rounded-full border border-primary/40 bg-primary/10 px-2 py-0.5 text-xs text-primary">
          <Lock aria-hidden className="h-3 w-3" />
          {" Modelo generado"}
        </span>
      ) : (
        syncState === "pending" && (
          <span className="shrink-0 rounded-full border border-amber-500/40 bg-amber-500/10 px-2 py-0.5 text-xs text-amber-300">
            No sincronizado
          </span>
        )
      )}
      <Button className="ml-auto shrink-0" onClick={() => openExcel(true)}>
        <FileSpreadsheet aria-hidden className="h-4 w-4" />
        {" Generar Excel"}
      </Button>
    </header>
  );
}
