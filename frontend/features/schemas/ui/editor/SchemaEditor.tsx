import { ReactFlowProvider } from "@xyflow/react";
import { useAtomValue, useStore } from "jotai";
import { useCallback, useState } from "react";
import { aiRepliesAtom, currentSchemaIdAtom, schemaReadOnlyAtom } from "../../state/designerAtoms";
import { resetAssistant } from "../../state/designerCells";
import { AssistantPanel } from "../assistant/AssistantPanel";
import { useSchemaExecutors } from "../useSchemaExecutors";
import { DesignerCanvas } from "./DesignerCanvas";
import { EditorHeader } from "./EditorHeader";
import { EditorToolbar } from "./EditorToolbar";
import { useAutosave } from "./useAutosave";

/**
 * The autosave watches every canvas change; kept in a leaf of its own so that those
 * changes (one per pointer move while dragging) do not redraw the header and the toolbar.
 */
function Autosave({ save }: { save: () => Promise<void> }) {
  useAutosave(save);
  return null;
}

interface SchemaEditorProps {
  /** Shows the schema list again, after " Volver" has saved. */
  onBack: () => void;
}

/**
 * The editor: its header, the canvas, and at the window's right edge the toolbar with the
 * assistant panel beside it (the two move together when the panel opens). A schema whose
 * data model exists can only be looked at, so it gets neither.
 */
export function SchemaEditor({ onBack }: SchemaEditorProps) {
  const { saveCurrentSchemaExecutor } = useSchemaExecutors();
  const schemaId = useAtomValue(currentSchemaIdAtom);
  const readOnly = useAtomValue(schemaReadOnlyAtom);
  const store = useStore();
  const [leaving, setLeaving] = useState(false);
  const save = useCallback(() => saveCurrentSchemaExecutor.execute(), [saveCurrentSchemaExecutor]);

  const back = async () => {
    setLeaving(true);
    try {
      await saveCurrentSchemaExecutor.execute();
    } catch (error) {
      console.error("[schema] no se pudo guardar al salir", error);
    }
    // The schema stays open; only its assistant session ends with the editor. The
    // conversation is part of the schema's record and is kept for when it is shown again.
    resetAssistant(store, store.get(aiRepliesAtom));
    onBack();
  };

  return (
    <div className="relative flex h-full flex-col">
      <Autosave save={save} />
      <EditorHeader onBack={() => void back()} leaving={leaving} />
      <div className="relative min-h-0 flex-1">
        {/* One graph editor per opened schema, so each one is fitted to view once. */}
        <ReactFlowProvider key={schemaId ?? "none"}>
          <DesignerCanvas />
        </ReactFlowProvider>
      </div>
      {!readOnly && (
        <div
          data-canvas-overlay
          className="absolute top-1/2 right-4 z-10 flex -translate-y-1/2 items-center gap-3"
        >
          <EditorToolbar />
          <AssistantPanel />
        </div>
      )}
    </div>
  );
}
