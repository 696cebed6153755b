import { fireEvent, screen } from "@testing-library/react";
import { createMemoryRouter, Outlet, RouterProvider, type RouteObject } from "react-router";
import { describe, expect, it } from "vitest";
import { emptyLists, loaderOverFakeBackend } from "../testing/fakeBackend";
import { renderLoader } from "../testing/renderLoader";
import { LoaderPage } from "./LoaderPage";
import { LoaderSection } from "./LoaderSection";

const routes: RouteObject[] = [
  {
    path: "/loader",
    element: <LoaderSection />,
    children: [
      { path: "load-file", element: <LoaderPage /> },
      { path: "design", element: <p>diseñador</p> },
    ],
  },
];

function open(path: string) {
  const router = createMemoryRouter([{ element: <Outlet />, children: routes }], {
    initialEntries: [path],
  });
  renderLoader(<RouterProvider router={router} />, loaderOverFakeBackend([emptyLists]));
  return router;
}

describe("LoaderSection", () => {
  it("shows the router's child page beside the rail, tinting the current item", async () => {
    open("/loader/design");
    expect(await screen.findByText("diseñador")).toBeTruthy();
    const current = screen.getByRole("link", { name: "Diseñar mi archivo" });
    const other = screen.getByRole("link", { name: "Cargar mi archivo" });
    expect(current.getAttribute("aria-current")).toBe("page");
    expect(current.className).toContain("text-accent");
    expect(other.className).toContain("text-zinc-500");
  });

  it("names a rail item while the pointer is over it", async () => {
    open("/loader/load-file");
    const item = screen.getByRole("link", { name: "Cargar mi archivo" })
      .parentElement as HTMLElement;
    expect(screen.queryByText("Cargar mi archivo")).toBeNull();
    fireEvent.pointerEnter(item);
    expect(await screen.findByText("Cargar mi archivo")).toBeTruthy();
  });
});
