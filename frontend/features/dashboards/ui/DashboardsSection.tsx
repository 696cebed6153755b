import { ArrowLeft } from "lucide-react";
import { Outlet, useLocation, useNavigate } from "react-router";
import { DashboardsPage } from "./DashboardsPage";
import { DashboardView } from "./DashboardView";

/**
 * The "/dashboards" section: the list, or an open dashboard under a bar that leads back to
 * the templates.
 */
export function DashboardsSection() {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const dashboardOpen = pathname.split("/").filter(Boolean).length > 1;
  return (
    <div className="flex h-full flex-col bg-black">
      {dashboardOpen ? (
        <div className="flex shrink-0 items-center border-b border-zinc-900 px-4 py-2">
          <button
            type="button"
            onClick={() => void navigate("/dashboards")}
            className="inline-flex h-8 items-center gap-2 rounded-lg px-2.5 text-sm text-zinc-300 transition-colors hover:bg-white/5 hover:text-white focus-visible:outline-2 focus-visible:outline-accent"
          >
            <ArrowLeft aria-hidden="true" className="size-4" />
            Volver a plantillas
          </button>
        </div>
      ) : null}
      <div className="min-h-0 flex-1">
        <Outlet />
      </div>
    </div>
  );
}

// The section's module is its lazy route's chunk: both pages travel with the frame.
export { DashboardsPage, DashboardView };
export default DashboardsSection;
