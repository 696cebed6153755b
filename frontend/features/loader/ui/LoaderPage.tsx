import { useAtomValue } from "jotai";
import { SAMPLE_APART_TEXT } from "../domain/ingestionTexts";
import { documentStagedAtom } from "../state/loaderAtoms";
import { DocumentStatusCard } from "./DocumentStatusCard";
import { IngestionReviewsPanel } from "./IngestionReviewsPanel";
import { LinkSuggestionsPanel } from "./LinkSuggestionsPanel";
import { UploadForm } from "./UploadForm";

/** "Cargar mi archivo": the drop zone, the pending decisions and the staged document. */
export function LoaderPage() {
  const staged = useAtomValue(documentStagedAtom);
  return (
    <div className="mx-auto flex w-full max-w-2xl flex-col gap-6 px-6 py-10">
      <header>
        <h1 className="text-2xl font-semibold tracking-tight text-white">Sube tus documentos</h1>
        <p className="mt-1 text-sm text-zinc-400">
          Carga tus documentos para empezar a visualizar la data.
        </p>
        <p className="mt-1 text-xs text-zinc-400">{SAMPLE_APART_TEXT}</p>
      </header>
      <UploadForm />
      <IngestionReviewsPanel />
      <LinkSuggestionsPanel />
      <section className="space-y-3">
        <p className="text-sm font-semibold text-white">Estado del documento</p>
        {staged && <DocumentStatusCard />}
      </section>
    </div>
  );
}
