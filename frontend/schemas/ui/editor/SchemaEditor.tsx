import { AssistantPanel } from "../assistant/AssistantPanel";

interface SchemaEditorProps {
  /** Shows the schema list again, after " Volver" has saved. */
  onBack: () => void;
}

/**
 * The editor: its header, the canvas, and at the window's right edge the toolbar with the
 * assistant panel beside it (the two move together when the panel opens).
 */
export function SchemaEditor(props: SchemaEditorProps) {
  void props;
  return (
    <div className="relative flex h-full flex-col">
      <div className="absolute top-1/2 right-4 z-10 flex -translate-y-1/2 items-center gap-3">
        <AssistantPanel />
      </div>
    </div>
  );
}
