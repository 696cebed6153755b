import { render, screen } from "@testing-library/react";
import { Outlet, RouterProvider, createMemoryRouter, useLocation } from "react-router";
import { describe, expect, it } from "vitest";
import { SectionNav } from "./SectionNav";
import { sectionRoutes } from "./sectionRoutes";
import type { Section } from "./sections";

const screenOf = (name: string) => () => <p>{name}</p>;
function Frame() {
  return <Outlet />;
}

const SECTIONS: Section[] = [
  {
    path: "/dashboards",
    label: "Tableros",
    roles: [],
    component: Frame,
    children: [
      { path: "", label: "Mis tableros", component: screenOf("lista") },
      { path: ":instanceId", label: "Ver tablero", component: screenOf("tablero") },
    ],
  },
  { path: "/studio", label: "Studio", roles: [], component: screenOf("studio") },
  {
    path: "/loader",
    label: "Cargar",
    roles: [],
    component: Frame,
    children: [
      { path: "load-file", label: "Cargar mi archivo", component: screenOf("cargar") },
      { path: "design", label: "Diseñar mi archivo", component: screenOf("diseñar") },
    ],
  },
];

function Shell() {
  return (
    <>
      <SectionNav sections={SECTIONS} />
      <output data-testid="where">{useLocation().pathname}</output>
      <Outlet />
    </>
  );
}

function open(path: string) {
  const router = createMemoryRouter(
    [
      { element: <Shell />, children: sectionRoutes(SECTIONS) },
      { path: "*", element: <p>no encontrada</p> },
    ],
    { initialEntries: ["/", path] },
  );
  render(<RouterProvider router={router} />);
  return router;
}

const activeLinks = () =>
  screen
    .queryAllByRole("link")
    .filter((link) => link.getAttribute("aria-current") === "page")
    .map((link) => link.textContent);

describe("section routes", () => {
  it.each([
    ["/loader", "/loader/load-file", "cargar", "REPLACE", ["Cargar"]],
    ["/loader/design", "/loader/design", "diseñar", "POP", ["Cargar"]],
    ["/dashboards", "/dashboards", "lista", "POP", ["Tableros"]],
    ["/dashboards/d-7", "/dashboards/d-7", "tablero", "POP", ["Tableros"]],
    ["/studio", "/studio", "studio", "POP", ["Studio"]],
    ["/studio/x", "/studio/x", "no encontrada", "POP", []],
  ])("%s shows %s", async (path, landed, text, action, active) => {
    const router = open(path);
    expect(await screen.findByText(text)).toBeTruthy();
    expect(router.state.location.pathname).toBe(landed);
    // A redirect replaces the entry the user asked for; other paths stay as they were opened.
    expect(router.state.historyAction).toBe(action);
    expect(activeLinks()).toEqual(active);
  });

  it("lists the links in table order", () => {
    open("/studio");
    expect(screen.getAllByRole("link").map((link) => link.textContent)).toEqual([
      "Tableros",
      "Studio",
      "Cargar",
    ]);
  });
});
