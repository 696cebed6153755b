import { lazy, Suspense, type ComponentType, type LazyExoticComponent } from "react";
import { Role } from "../core/session";
import type { Section } from "../features/shell";

// The designer carries the graph editor, so it loads with its route instead of at start-up.
const DesignerPage = lazy(() => import("../features/schemas/ui/DesignerPage"));

function LazyDesignerPage() {
  return (
    <Suspense fallback={null}>
      <DesignerPage />
    </Suspense>
  );
}

// The studio draws its charts with Vega and Vega-Lite, which stay out of the start-up bundle.
const StudioPage = lazy(() => import("../features/studio/ui/StudioPage"));

function LazyStudioPage() {
  return (
    <Suspense fallback={null}>
      <StudioPage />
    </Suspense>
  );
}

// Dashboards open after every sign-in; their screens load in one chunk of their own, and
// Vega only with the first chart a dashboard draws.
const dashboardsModule = () => import("../features/dashboards/ui/DashboardsSection");
const DashboardsSection = suspended(lazy(dashboardsModule));
const DashboardsPage = suspended(
  lazy(() => dashboardsModule().then((module) => ({ default: module.DashboardsPage }))),
);
const DashboardView = suspended(
  lazy(() => dashboardsModule().then((module) => ({ default: module.DashboardView }))),
);

// The loader and the account screens hold the first dropdowns (the listbox library and
// its positioning), which sign-in does not need: they load with their routes too.
const LoaderSection = suspended(
  lazy(() =>
    import("../features/loader/ui/LoaderSection").then((module) => ({
      default: module.LoaderSection,
    })),
  ),
);
const LoaderPage = suspended(
  lazy(() =>
    import("../features/loader/ui/LoaderPage").then((module) => ({ default: module.LoaderPage })),
  ),
);
const AccountPage = suspended(
  lazy(() =>
    import("../features/account/ui/AccountPage").then((module) => ({
      default: module.AccountPage,
    })),
  ),
);

function suspended(Screen: LazyExoticComponent<ComponentType>): ComponentType {
  return function SuspendedScreen() {
    return (
      <Suspense fallback={null}>
        <Screen />
      </Suspense>
    );
  };
}

/** The sections of the signed-in area, in the order of the title bar's links. */
export const SECTIONS: readonly Section[] = [
  {
    path: "/dashboards",
    label: "Tableros",
    roles: [Role.USER, Role.ADMIN],
    component: DashboardsSection,
    children: [
      { path: "", label: "Mis tableros", component: DashboardsPage },
      { path: ":instanceId", label: "Ver tablero", component: DashboardView },
    ],
  },
  {
    path: "/studio",
    label: "Studio",
    roles: [Role.USER, Role.ADMIN],
    component: LazyStudioPage,
  },
  {
    path: "/loader",
    label: "Cargar",
    roles: [Role.USER, Role.ADMIN],
    component: LoaderSection,
    children: [
      { path: "load-file", label: "Cargar mi archivo", component: LoaderPage },
      { path: "design", label: "Diseñar mi archivo", component: LazyDesignerPage },
    ],
  },
  {
    path: "/account",
    label: "Mi Cuenta",
    roles: [Role.ADMIN, Role.USER],
    component: AccountPage,
  },
];
