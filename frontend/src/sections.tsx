import { lazy, Suspense } from "react";
import { Role } from "../core/session";
import { LoaderPage, LoaderSection } from "../loader";
import { AccountPage } from "../account/ui/AccountPage";
import type { Section } from "../shell/ui/navigation/sections";
import {
  DashboardViewPlaceholder,
  DashboardsListPlaceholder,
} from "../shell/ui/sections/placeholders";
import { SectionFrame } from "../shell/ui/sections/SectionPlaceholder";

// The designer carries the graph editor, so it loads with its route instead of at start-up.
const DesignerPage = lazy(() => import("../schemas/ui/DesignerPage"));

function LazyDesignerPage() {
  return (
    <Suspense fallback={null}>
      <DesignerPage />
    </Suspense>
  );
}

// The studio draws its charts with Vega and Vega-Lite, which stay out of the start-up bundle.
const StudioPage = lazy(() => import("../studio/ui/StudioPage"));

function LazyStudioPage() {
  return (
    <Suspense fallback={null}>
      <StudioPage />
    </Suspense>
  );
}

/** The sections of the signed-in area, in the order of the title bar's links. */
export const SECTIONS: readonly Section[] = [
  {
    path: "/dashboards",
    label: "Tableros",
    roles: [Role.USER, Role.ADMIN],
    component: SectionFrame,
    children: [
      { path: "", label: "Mis tableros", component: DashboardsListPlaceholder },
      { path: ":instanceId", label: "Ver tablero", component: DashboardViewPlaceholder },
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
