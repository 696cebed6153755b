import { ArrowLeft, Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import { useNavigate, useParams } from "react-router";
import { ChartSpecList } from "../../../core/charts";
import { notices } from "../../../core/notices";
import type { DashboardInstance, DashboardWidget } from "../domain/dashboardModel";
import { chartMinHeightPx, visibleWidgets, widgetColumns } from "../domain/widgetLayout";
import { ERROR_TITLE, failureText } from "./failureText";
import { DashboardExportMenu } from "./DashboardExportMenu";
import { KpiCard } from "./KpiCard";
import { LoadingIndicator } from "./LoadingIndicator";
import { useDashboardApi } from "./useDashboardApi";

const LIST_PATH = "/dashboards";
const NO_DATA =
  "No hay datos para mostrar en este tablero. Verifica que el modelo del tenant tenga datos en el período.";

interface LoadedDashboard {
  id: string;
  instance: DashboardInstance | null;
  widgets: DashboardWidget[];
}

const ICON_BUTTON =
  "flex size-9 items-center justify-center rounded-lg border border-zinc-800 text-zinc-400 transition-colors focus-visible:outline-2 focus-visible:outline-accent";

/** The page of one dashboard: its key figures and charts, rendered from current data. */
export function DashboardView() {
  const { instanceId } = useParams();
  const navigate = useNavigate();
  const api = useDashboardApi();
  // What was read, with the id it was read for: a new id shows the loading state at once.
  const [loaded, setLoaded] = useState<LoadedDashboard | null>(null);
  const current = loaded !== null && loaded.id === instanceId ? loaded : null;
  const loading = current === null;
  const instance = current?.instance ?? null;

  useEffect(() => {
    if (!instanceId) {
      void navigate(LIST_PATH, { replace: true });
      return;
    }
    // Answers that arrive after the user left, or moved to another dashboard, are dropped:
    // neither their content nor their failure belongs to what is on screen now.
    let shown = true;
    Promise.all([api.getInstance(instanceId), api.renderInstance(instanceId)]).then(
      ([read, rendered]) => {
        if (shown) setLoaded({ id: instanceId, instance: read, widgets: rendered.widgets });
      },
      (error: unknown) => {
        if (!shown) return;
        notices.error({
          title: ERROR_TITLE,
          description: failureText(error, "No se pudo cargar el tablero"),
        });
        setLoaded({ id: instanceId, instance: null, widgets: [] });
      },
    );
    return () => {
      shown = false;
    };
  }, [api, instanceId, navigate]);

  const markAsMain = () => {
    if (!instanceId) return;
    api.setDefaultInstanceId(instanceId).then(
      () => notices.success({ title: "Marcado como principal" }),
      (error: unknown) =>
        notices.error({
          title: ERROR_TITLE,
          description: failureText(error, "No se pudo marcar como principal"),
        }),
    );
  };

  const remove = () => {
    if (!instanceId) return;
    api.deleteInstance(instanceId).then(
      () => {
        notices.success({ title: "Tablero eliminado" });
        void navigate(LIST_PATH);
      },
      (error: unknown) =>
        notices.error({
          title: ERROR_TITLE,
          description: failureText(error, "No se pudo eliminar el tablero"),
        }),
    );
  };

  const shown = visibleWidgets(current?.widgets ?? []);

  return (
    // Focusable so the keyboard can scroll a page that may hold no enabled control.
    <div
      role="region"
      aria-label="Contenido del tablero"
      tabIndex={0}
      className="h-full overflow-y-auto bg-black focus-visible:outline-1 focus-visible:outline-white/20"
    >
      <div className="mx-auto flex w-full max-w-7xl flex-col gap-6 px-6 py-8">
        <header className="flex flex-wrap items-start justify-between gap-4">
          <div className="min-w-0">
            <h1 className="truncate text-2xl font-semibold tracking-tight text-white">
              {instance?.name ?? "Tablero"}
            </h1>
            <p className="mt-1 text-sm text-zinc-400">Vista del tablero</p>
          </div>
          <div className="flex items-center gap-2">
            <DashboardExportMenu
              name={instance?.name ?? "Tablero"}
              widgets={shown}
              disabled={loading || shown.length === 0}
            />
            <button
              type="button"
              onClick={markAsMain}
              className="h-9 rounded-lg px-3 text-sm font-medium text-accent transition-colors hover:bg-accent/10 focus-visible:outline-2 focus-visible:outline-accent"
            >
              Marcar como principal
            </button>
            <button
              type="button"
              title="Eliminar tablero"
              aria-label="Eliminar tablero"
              onClick={remove}
              className={`${ICON_BUTTON} hover:border-red-500/40 hover:bg-red-500/10 hover:text-red-400`}
            >
              <Trash2 aria-hidden="true" className="size-4" />
            </button>
            <button
              type="button"
              title="Volver"
              aria-label="Volver"
              onClick={() => void navigate(LIST_PATH)}
              className={`${ICON_BUTTON} hover:bg-white/5 hover:text-white`}
            >
              <ArrowLeft aria-hidden="true" className="size-4" />
            </button>
          </div>
        </header>
        {loading ? (
          <LoadingIndicator label="Cargando tablero..." />
        ) : shown.length === 0 ? (
          <p className="rounded-xl border border-dashed border-white/10 bg-panel px-6 py-12 text-center text-sm text-zinc-400">
            {NO_DATA}
          </p>
        ) : (
          <div data-testid="dashboard-grid" className="grid grid-cols-12 gap-4">
            {shown.map((widget) => (
              <WidgetCell key={widget.id} widget={widget} />
            ))}
          </div>
        )}
      </div>
    </div>
  );
}

function WidgetCell({ widget }: { widget: DashboardWidget }) {
  const span = {
    gridColumn: `span ${widgetColumns(widget.width)} / span ${widgetColumns(widget.width)}`,
  };
  if (widget.type === "kpi") {
    // At the start of its row: a chart beside it does not stretch it.
    return (
      <div data-widget={widget.id} style={span} className="min-w-0 self-start">
        <KpiCard
          title={widget.title}
          value={widget.value}
          format={widget.format}
          trend={widget.trend}
          trendLabel={widget.trendLabel}
        />
      </div>
    );
  }
  return (
    <div
      data-widget={widget.id}
      style={{ ...span, minHeight: `${chartMinHeightPx(widget.height)}px` }}
      className="min-w-0"
    >
      {/* Visible widgets other than key figures always carry a specification. */}
      <ChartSpecList specs={widget.spec ? [widget.spec] : []} title={widget.title} />
    </div>
  );
}
