import { useState } from "react";
import { useNavigate } from "react-router";
import type { CreateDashboardInput, DashboardSuggestion } from "../domain/dashboardModel";
import { CreateDashboardDialog } from "./CreateDashboardDialog";
import { DashboardRow } from "./DashboardRow";
import { LoadSection, Placeholder } from "./LoadSection";
import { TemplateSuggestionCard } from "./TemplateSuggestionCard";
import { useDashboards } from "./useDashboards";

/** "Mis tableros": the templates suggested for the data model and the user's dashboards. */
export function DashboardsPage() {
  const dashboards = useDashboards();
  const navigate = useNavigate();
  const [chosen, setChosen] = useState<DashboardSuggestion | null>(null);

  const create = async (input: CreateDashboardInput) => {
    const created = await dashboards.createInstance(input);
    if (created !== null) {
      void navigate(`/dashboards/${encodeURIComponent(created.id)}`);
    }
  };
  const open = (id: string) => void navigate(`/dashboards/${encodeURIComponent(id)}`);

  return (
    // Focusable so the keyboard can scroll a page that may hold no enabled control.
    <div
      role="region"
      aria-label="Contenido de Tableros"
      tabIndex={0}
      className="h-full overflow-y-auto bg-black focus-visible:outline-1 focus-visible:outline-white/20"
    >
      <div className="mx-auto flex w-full max-w-7xl flex-col gap-8 px-6 py-8">
        <header>
          <h1 className="text-2xl font-semibold tracking-tight text-white">Tableros</h1>
          <p className="mt-1 text-sm text-zinc-400">
            Crea tableros a partir de plantillas sugeridas según tu modelo de datos.
          </p>
        </header>
        <LoadSection
          title="Plantillas sugeridas"
          status={dashboards.suggestionsStatus}
          isEmpty={dashboards.suggestions.length === 0}
          emptyText="Aún no hay plantillas disponibles para tu modelo de datos."
          failedText="No se pudieron cargar las plantillas sugeridas."
          onRetry={() => void dashboards.reloadSuggestions()}
          skeleton={
            <div className="grid grid-cols-1 gap-4 sm:grid-cols-2 lg:grid-cols-3 xl:grid-cols-4">
              {[0, 1, 2, 3].map((index) => (
                <Placeholder key={index} className="h-48" />
              ))}
            </div>
          }
        >
          <div className="grid grid-cols-1 gap-4 sm:grid-cols-2 lg:grid-cols-3 xl:grid-cols-4">
            {dashboards.suggestions.map((suggestion) => (
              <TemplateSuggestionCard
                key={suggestion.template.slug}
                suggestion={suggestion}
                onUse={setChosen}
              />
            ))}
          </div>
        </LoadSection>
        <LoadSection
          title="Mis tableros"
          status={dashboards.instancesStatus}
          isEmpty={dashboards.instances.length === 0}
          emptyText="Todavía no has creado ningún tablero. Elige una plantilla para empezar."
          failedText="No se pudieron cargar tus tableros."
          onRetry={() => void dashboards.reloadInstances()}
          skeleton={
            <div className="grid grid-cols-1 gap-3 lg:grid-cols-2">
              {[0, 1].map((index) => (
                <Placeholder key={index} className="h-16" />
              ))}
            </div>
          }
        >
          <div className="grid grid-cols-1 gap-3 lg:grid-cols-2">
            {dashboards.instances.map((instance) => (
              <DashboardRow
                key={instance.id}
                instance={instance}
                onOpen={open}
                onDelete={(id) => void dashboards.deleteInstance(id)}
              />
            ))}
          </div>
        </LoadSection>
      </div>
      <CreateDashboardDialog
        suggestion={chosen}
        onClose={() => setChosen(null)}
        onConfirm={(input) => void create(input)}
      />
    </div>
  );
}
