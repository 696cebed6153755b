import { useEffect, useState } from "react";
import { AssistantSession } from "./assistant/AssistantSession";
import { SchemaEditor } from "./editor/SchemaEditor";
import { ExcelTemplateDialog } from "./excel/ExcelTemplateDialog";
import { FormulaDialog } from "./formula/FormulaDialog";
import { SchemaListView } from "./list/SchemaListView";
import { useSchemaExecutors } from "./useSchemaExecutors";

type DesignerView = "home" | "editor";

/**
 * "Diseñar mi archivo": the schema list first, the editor once a schema is created, opened
 * or imported. The dialogs sit above both views because the list's " Excel" buttons open
 * the template dialog and the template dialog's "Editar" opens the formula dialog.
 */
export default function DesignerPage() {
  const { loadFormulaCatalogExecutor } = useSchemaExecutors();
  const [view, setView] = useState<DesignerView>("home");

  useEffect(() => {
    // The catalogue only sharpens the checks: without it names pass unverified.
    void loadFormulaCatalogExecutor.execute().catch(() => undefined);
  }, [loadFormulaCatalogExecutor]);

  return (
    <>
      <AssistantSession />
      {view === "home" ? (
        <SchemaListView onOpenEditor={() => setView("editor")} />
      ) : (
        // The loader section gives its pages no definite height, so the editor takes the
        // space beside the rail by position instead of by percentage.
        <div className="absolute inset-y-0 right-0 left-16">
          <SchemaEditor onBack={() => setView("home")} />
        </div>
      )}
      <FormulaDialog />
      <ExcelTemplateDialog />
    </>
  );
}
