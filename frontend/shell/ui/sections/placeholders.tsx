import { LayoutDashboard, PanelsTopLeft } from "lucide-react";
import { SectionPlaceholder } from "./SectionPlaceholder";

// Screens of the sections still to come; each is replaced by its feature's own screen.

export function DashboardsListPlaceholder() {
  return (
    <SectionPlaceholder
      title="Mis tableros"
      icon={LayoutDashboard}
      description="Aquí verás los tableros de tu organización."
    />
  );
}

export function DashboardViewPlaceholder() {
  return (
    <SectionPlaceholder
      title="Ver tablero"
      icon={PanelsTopLeft}
      description="Aquí se mostrará el tablero con sus cifras y gráficos."
    />
  );
}
