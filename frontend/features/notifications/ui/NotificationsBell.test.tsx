import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { Provider, createStore } from "jotai";
import { RouterProvider, createMemoryRouter, useLocation } from "react-router";
import { describe, expect, it, vi } from "vitest";
import type { NotificationRecord } from "../../../core/jobs";
import { notificationsAtom, unreadCountAtom } from "../state/notificationsAtoms";
import { notificationRecord } from "../../../core/testing/notificationRecords";
import { ExecutorRegistryProvider } from "../../../core/registry";
import { NotificationsBell } from "./NotificationsBell";

function Where() {
  return <output data-testid="where">{useLocation().pathname}</output>;
}

function renderBell(records: NotificationRecord[], unread: number) {
  const store = createStore();
  store.set(notificationsAtom, records);
  store.set(unreadCountAtom, unread);
  const reads = { one: vi.fn(async () => {}), all: vi.fn(async () => {}) };
  const router = createMemoryRouter(
    [
      {
        path: "*",
        element: (
          <>
            <NotificationsBell />
            <Where />
          </>
        ),
      },
    ],
    { initialEntries: ["/dashboards"] },
  );
  render(
    <Provider store={store}>
      <ExecutorRegistryProvider
        registry={{ notifications: { markNotificationsReadExecutor: reads } }}
      >
        <RouterProvider router={router} />
      </ExecutorRegistryProvider>
    </Provider>,
  );
  const bell = () => screen.getByRole("button", { name: /^Notificaciones/ });
  return { store, reads, bell, open: () => fireEvent.click(bell()) };
}

describe("NotificationsBell", () => {
  it("shows 99+ above 99 while the label carries the full count", () => {
    const { bell } = renderBell([], 120);
    expect(bell().getAttribute("aria-label")).toBe("Notificaciones (120 sin leer)");
    expect(bell().textContent).toBe("99+");
  });

  it("has no badge and a plain label at zero, and an empty panel says so", () => {
    const { bell, open } = renderBell([], 0);
    expect(bell().getAttribute("aria-label")).toBe("Notificaciones");
    expect(bell().textContent).toBe("");
    open();
    const panel = screen.getByRole("dialog", { name: "Notificaciones" });
    expect(within(panel).getByText("No tienes notificaciones.")).toBeTruthy();
    expect(within(panel).queryByRole("button", { name: "Marcar todo como leído" })).toBeNull();
  });

  it("describes each record: status, title, message, type, scope, time and duration", () => {
    const now = Date.now();
    const { open } = renderBell(
      [
        notificationRecord({
          id: "a",
          type: "ingestion",
          status: "NEEDS_REVIEW",
          title: "Ventas.xlsx necesita revisión",
          message: "Hay 3 columnas con fechas ambiguas",
          scope: "tenant",
          updatedAt: new Date(now - 5 * 60_000).toISOString(),
          startedAt: new Date(now - 7 * 60_000).toISOString(),
          finishedAt: new Date(now - 5 * 60_000 - 55_000).toISOString(),
        }),
        notificationRecord({
          id: "b",
          type: "report_export",
          title: "Exportación lista",
          message: undefined,
          readState: "read",
          updatedAt: new Date(now - 10_000).toISOString(),
        }),
      ],
      1,
    );
    open();
    const [review, unknown] = screen.getAllByRole("listitem");
    expect(review?.textContent).toContain("Necesita tu revisión · Abrir");
    expect(review?.textContent).toContain(
      "Carga de datos · Organización · hace 5 min · tardó 1 min 5 s",
    );
    expect(within(review!).getByRole("img", { name: "Sin leer" })).toBeTruthy();
    expect(review?.querySelector(".lucide-database")).not.toBeNull();
    expect(review?.querySelector(".lucide-triangle-alert")).not.toBeNull();

    // A type nobody told the panel about still reads sensibly, with a neutral icon.
    expect(unknown?.textContent).toContain("Notificación · Solo tú · hace un momento");
    expect(unknown?.textContent).not.toContain("tardó");
    expect(unknown?.querySelector(".lucide-box")).not.toBeNull();
    expect(within(unknown!).queryByRole("img", { name: "Sin leer" })).toBeNull();
  });

  it("reads the clock when the panel opens, not when the bell mounted", () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    const mountedAt = Date.parse("2024-05-01T09:00:00.000Z");
    vi.setSystemTime(mountedAt);
    const { store, open } = renderBell([], 0);
    // An hour later a record updated ten minutes ago has arrived; the user opens the panel.
    vi.setSystemTime(mountedAt + 60 * 60_000);
    act(() =>
      store.set(notificationsAtom, [
        notificationRecord({ updatedAt: new Date(mountedAt + 50 * 60_000).toISOString() }),
      ]),
    );
    open();
    expect(screen.getByRole("listitem").textContent).toContain("hace 10 min");
    vi.useRealTimers();
  });

  it("marks a record read on click, and a record needing review also goes to the loader", () => {
    const { open, reads } = renderBell(
      [
        notificationRecord({ id: "chart", title: "Gráfico listo" }),
        notificationRecord({ id: "done", title: "Ya leída", readState: "read" }),
        notificationRecord({
          id: "review",
          type: "ingestion",
          status: "NEEDS_REVIEW",
          title: "Revisa Ventas",
        }),
      ],
      2,
    );
    open();
    fireEvent.click(screen.getByRole("button", { name: /Gráfico listo/ }));
    fireEvent.click(screen.getByRole("button", { name: /Ya leída/ }));
    expect(reads.one.mock.calls).toEqual([["chart"]]);
    expect(screen.getByTestId("where").textContent).toBe("/dashboards");

    fireEvent.click(screen.getByRole("button", { name: /Revisa Ventas/ }));
    expect(reads.one.mock.calls).toEqual([["chart"], ["review"]]);
    expect(screen.getByTestId("where").textContent).toBe("/loader/load-file");
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("marks everything read from the header, and logs a failure", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { open, reads } = renderBell([notificationRecord()], 3);
    reads.all.mockRejectedValueOnce(new Error("offline"));
    open();
    fireEvent.click(screen.getByRole("button", { name: "Marcar todo como leído" }));
    expect(reads.all).toHaveBeenCalledTimes(1);
    await vi.waitFor(() =>
      expect(error).toHaveBeenCalledWith("[notifications] mark all read", expect.any(Error)),
    );
  });

  it.each([
    ["Escape", () => fireEvent.keyDown(document, { key: "Escape" })],
    ["a press outside", () => fireEvent.mouseDown(document.body)],
    ["the bell again", () => fireEvent.click(screen.getByRole("button", { expanded: true }))],
  ])("closes on %s, but not on a press inside", (_label, close) => {
    const { open } = renderBell([notificationRecord()], 1);
    open();
    fireEvent.mouseDown(screen.getByRole("dialog"));
    expect(screen.getByRole("dialog")).toBeTruthy();
    close();
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
