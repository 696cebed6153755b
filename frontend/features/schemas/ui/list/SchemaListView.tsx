import { useAtomValue, useSetAtom } from "jotai";
import { Plus } from "lucide-react";
import { useEffect, useState } from "react";
import { Button } from "../../../../core/controls/Button";
import { notices } from "../../../../core/notices";
import {
  cloudOnlySchemasAtom,
  excelDialogOpenAtom,
  localSchemasAtom,
} from "../../state/designerAtoms";
import { syncStateOf } from "../../domain/fingerprints";
import { failureText, savedNoticeTitle } from "../../domain/schemaCardRules";
import type { CloudSchema, NodeSchema } from "../../domain/schemaModel";
import { useSchemaExecutors } from "../useSchemaExecutors";
import { CloudSchemaCard } from "./CloudSchemaCard";
import { CreateSchemaDialog } from "./CreateSchemaDialog";
import { GenerateModelDialog } from "./GenerateModelDialog";
import { LocalSchemaCard, type CardBusy } from "./LocalSchemaCard";

interface SchemaListViewProps {
  /** Shows the editor once a schema is open. */
  onOpenEditor: () => void;
}

type StoredSchema = NodeSchema & { id: number };

const hasId = (schema: NodeSchema): schema is StoredSchema => schema.id !== undefined;

/**
 * The designer's first view: every local schema, then the cloud schemas with no copy here,
 * and the create and generate dialogs. Its error line, busy marks and dialogs are its own,
 * so they start over each time the list is shown.
 */
export function SchemaListView({ onOpenEditor }: SchemaListViewProps) {
  const executors = useSchemaExecutors();
  const localSchemas = useAtomValue(localSchemasAtom);
  const cloudOnlySchemas = useAtomValue(cloudOnlySchemasAtom);
  const showExcelDialog = useSetAtom(excelDialogOpenAtom);

  const [error, setError] = useState("");
  const [busy, setBusy] = useState<ReadonlyMap<number, CardBusy>>(new Map());
  const [importingId, setImportingId] = useState<string | null>(null);
  const [createOpen, setCreateOpen] = useState(false);
  const [draftName, setDraftName] = useState("");
  const [creating, setCreating] = useState(false);
  const [generateTarget, setGenerateTarget] = useState<StoredSchema | null>(null);
  const [generateOpen, setGenerateOpen] = useState(false);

  const { loadSchemasExecutor, refreshCloudSchemasExecutor } = executors;
  useEffect(() => {
    void (async () => {
      try {
        await loadSchemasExecutor.execute();
      } catch (failure) {
        setError(failureText(failure, "No se pudieron cargar los schemas locales"));
      }
      // Without the backend the list still shows what this machine holds.
      await refreshCloudSchemasExecutor.execute().catch(() => undefined);
    })();
  }, [loadSchemasExecutor, refreshCloudSchemasExecutor]);

  const markBusy = (id: number, action: CardBusy | undefined) =>
    setBusy((marks) => {
      const next = new Map(marks);
      if (action === undefined) next.delete(id);
      else next.set(id, action);
      return next;
    });

  const open = async (id: number, thenExcel: boolean) => {
    setError("");
    try {
      await executors.openSchemaExecutor.execute(id);
    } catch (failure) {
      setError(failureText(failure, "No se pudo abrir el schema"));
      return;
    }
    onOpenEditor();
    if (thenExcel) showExcelDialog(true);
  };

  const remove = async (id: number) => {
    setError("");
    try {
      await executors.deleteSchemaExecutor.execute(id);
    } catch (failure) {
      setError(failureText(failure, "No se pudo borrar el schema"));
      return;
    }
    // A schema with a cloud copy comes back as a cloud-only card after this.
    await refreshCloudSchemasExecutor.execute().catch(() => undefined);
  };

  const importAndOpen = async (schema: CloudSchema, thenExcel: boolean) => {
    setError("");
    setImportingId(schema.id);
    try {
      const id = await executors.importCloudSchemaExecutor.execute(schema);
      await executors.openSchemaExecutor.execute(id);
      onOpenEditor();
      if (thenExcel) showExcelDialog(true);
    } catch (failure) {
      setError(failureText(failure, "No se pudo abrir el schema de la nube"));
    } finally {
      setImportingId(null);
    }
  };

  const save = async (schema: StoredSchema) => {
    setError("");
    const before = syncStateOf(schema);
    markBusy(schema.id, "save");
    try {
      await executors.syncSchemaExecutor.execute(schema.id);
      notices.success({ title: savedNoticeTitle(before), description: schema.name });
    } catch (failure) {
      setError(failureText(failure, "No se pudo sincronizar el schema"));
    } finally {
      markBusy(schema.id, undefined);
    }
  };

  const generate = async (schema: StoredSchema) => {
    setError("");
    markBusy(schema.id, "generate");
    try {
      await executors.generateDataModelExecutor.execute(schema.id);
      notices.success({ title: "Modelo de datos generado", description: schema.name });
      setGenerateOpen(false);
    } catch (failure) {
      setError(failureText(failure, "No se pudo generar el modelo de datos"));
    } finally {
      markBusy(schema.id, undefined);
    }
  };

  const openCreate = () => {
    setError("");
    setCreateOpen(true);
  };
  const closeCreate = () => {
    setCreateOpen(false);
    setDraftName("");
    setError("");
  };
  const create = async () => {
    setError("");
    const name = draftName.trim();
    if (name === "") {
      setError("El nombre del schema es obligatorio");
      return;
    }
    setCreating(true);
    try {
      await executors.createSchemaExecutor.execute(name);
    } catch (failure) {
      setError(failureText(failure, "No se pudo crear el schema"));
      return;
    } finally {
      setCreating(false);
    }
    closeCreate();
    onOpenEditor();
  };

  const stored = localSchemas.filter(hasId);
  const isEmpty = stored.length === 0 && cloudOnlySchemas.length === 0;

  return (
    <div className="mx-auto flex w-full max-w-[96rem] flex-col gap-6 px-6 py-10">
      <header className="flex flex-wrap items-end justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold tracking-tight text-white">Mis schemas</h1>
          <p className="mt-1 text-sm text-zinc-400">
            Crea, sincroniza y genera el modelo de datos de tus esquemas.
          </p>
        </div>
        <Button variant="primary" onClick={openCreate}>
          <Plus aria-hidden="true" className="size-4" />
          {" Crear schema"}
        </Button>
      </header>

      {error !== "" && (
        <p role="alert" className="text-sm text-red-400">
          {error}
        </p>
      )}

      {isEmpty ? (
        <div className="rounded-2xl border border-dashed border-zinc-800 px-6 py-16 text-center">
          <p className="text-base font-medium text-white">Aún no tienes schemas guardados</p>
          <p className="mt-1 text-sm text-zinc-400">
            Crea tu primer schema para empezar a diseñar.
          </p>
        </div>
      ) : (
        <ul
          aria-label="Schemas"
          className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3 2xl:grid-cols-4"
        >
          {stored.map((schema) => (
            <LocalSchemaCard
              key={schema.id}
              schema={schema}
              busy={busy.get(schema.id)}
              onOpen={() => void open(schema.id, false)}
              onExcel={() => void open(schema.id, true)}
              onDelete={() => void remove(schema.id)}
              onSave={() => void save(schema)}
              onGenerate={() => {
                setError("");
                setGenerateTarget(schema);
                setGenerateOpen(true);
              }}
            />
          ))}
          {cloudOnlySchemas.map((schema) => (
            <CloudSchemaCard
              key={`cloud-${schema.id}`}
              schema={schema}
              importing={importingId === schema.id}
              disabled={importingId !== null}
              onImport={() => void importAndOpen(schema, false)}
              onExcel={() => void importAndOpen(schema, true)}
            />
          ))}
        </ul>
      )}

      <CreateSchemaDialog
        isOpen={createOpen}
        name={draftName}
        onNameChange={setDraftName}
        error={error}
        creating={creating}
        onSubmit={() => void create()}
        onClose={closeCreate}
      />
      <GenerateModelDialog
        isOpen={generateOpen}
        schemaName={generateTarget?.name ?? ""}
        error={error}
        generating={generateTarget !== null && busy.get(generateTarget.id) === "generate"}
        onGenerate={() => {
          if (generateTarget !== null) void generate(generateTarget);
        }}
        onClose={() => setGenerateOpen(false)}
      />
    </div>
  );
}
