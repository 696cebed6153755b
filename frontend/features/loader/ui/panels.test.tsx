import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { emptyLists, loaderOverFakeBackend, type Route } from "../testing/fakeBackend";
import { renderLoader } from "../testing/renderLoader";
import { IngestionReviewsPanel } from "./IngestionReviewsPanel";
import { LinkSuggestionsPanel } from "./LinkSuggestionsPanel";

const REVIEW = {
  jobId: "job-1",
  uploadId: "up-1",
  fileName: "ventas_marzo.xlsx",
  expiresAt: new Date(Date.now() + 71 * 3_600_000).toISOString(),
  canDecide: true,
  errors: ["missing:Ventas.Precio", "missing:Ventas.Fecha"],
  unresolved: [{ field: "Moneda", reason: "no hay columna parecida" }],
  options: [
    {
      id: "o1",
      kind: "column",
      entity: "Ventas",
      targetField: "Precio",
      resolves: ["missing:Ventas.Precio"],
      recommended: true,
      preview: ["", "12.5"],
    },
    {
      id: "o2",
      kind: "formula",
      entity: "Ventas",
      targetField: "Precio",
      resolves: ["missing:Ventas.Precio"],
      recommended: true,
      explanation: "Cantidad × Unitario",
      preview: [],
    },
    {
      id: "o3",
      kind: "lookup_v2",
      entity: "Ventas",
      targetField: "Fecha",
      resolves: ["missing:Ventas.Fecha"],
      recommended: false,
      preview: [],
    },
  ],
};

function reviews(items: unknown[], decide?: Route): Route[] {
  return [
    ({ path, method }) =>
      method === "GET" && path === "/docengine/ingestion-reviews" ? { body: { items } } : undefined,
    ...(decide ? [decide] : []),
    emptyLists,
  ];
}

const checkbox = (id: string) =>
  document.getElementById(`review-option-job-1-${id}`) as HTMLInputElement;
const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;

describe("IngestionReviewsPanel", () => {
  it("draws the review with its default choice, blocked option and expiry", async () => {
    renderLoader(<IngestionReviewsPanel />, loaderOverFakeBackend(reviews([REVIEW])));
    expect(await screen.findByText("Necesitan tu revisión")).toBeTruthy();
    expect(
      screen.getByText(
        "Detectamos columnas que podemos completar con los datos de tu archivo · vence en 3 días",
      ),
    ).toBeTruthy();
    expect([checkbox("o1").checked, checkbox("o2").checked, checkbox("o3").checked]).toEqual([
      true,
      false,
      false,
    ]);
    expect(checkbox("o2").disabled).toBe(true);
    expect(screen.getAllByText("Ya elegiste otra forma de completar este campo.")).toHaveLength(1);
    // One empty and one real preview sample: one chip.
    expect(screen.getAllByText("12.5")).toHaveLength(1);
    expect(screen.getByText("lookup_v2")).toBeTruthy();
    expect(screen.getByText("Moneda")).toBeTruthy();
    expect(
      screen.getByText(
        "Con lo elegido queda 1 problema sin resolver. Si continúas, la carga puede fallar.",
      ),
    ).toBeTruthy();
  });

  it("unchoosing the only choice unblocks all, hides the warning and disables the main button", async () => {
    renderLoader(<IngestionReviewsPanel />, loaderOverFakeBackend(reviews([REVIEW])));
    await screen.findByText("Necesitan tu revisión");
    fireEvent.click(checkbox("o1"));
    expect(checkbox("o2").disabled).toBe(false);
    expect(screen.queryByText(/sin resolver/)).toBeNull();
    expect(screen.queryByText("Ya elegiste otra forma de completar este campo.")).toBeNull();
    expect(button("Cargar con lo seleccionado").disabled).toBe(true);
  });

  it("sends the choices in the order made and removes the card once accepted", async () => {
    const backend = loaderOverFakeBackend(
      reviews([REVIEW], ({ path, method }) =>
        method === "POST" && path === "/docengine/ingestion-jobs/job-1/review"
          ? { body: {} }
          : undefined,
      ),
    );
    renderLoader(<IngestionReviewsPanel />, backend);
    await screen.findByText("Necesitan tu revisión");
    fireEvent.click(checkbox("o3"));
    fireEvent.click(button("Cargar con lo seleccionado"));
    await waitFor(() => expect(screen.queryByText("Necesitan tu revisión")).toBeNull());
    expect(backend.requests.find((r) => r.method === "POST")?.body).toEqual({
      accept: ["o1", "o3"],
    });
    expect(backend.shown).toEqual([
      ["info", "Continuamos con la carga", "Estamos cargando ventas_marzo.xlsx."],
    ]);
  });

  it("asks for an unclear header with each candidate row's lines, none chosen for the user", async () => {
    const header = (id: string, row: number, preview: string[]) => ({
      id,
      kind: "header",
      entity: "Metas",
      targetField: `Fila ${row}`,
      resolves: ["header:Metas"],
      recommended: false,
      explanation: `Toma la fila ${row} como encabezado de la tabla.`,
      preview,
    });
    const backend = loaderOverFakeBackend(
      reviews(
        [
          {
            ...REVIEW,
            errors: ["header:Metas"],
            unresolved: [],
            options: [
              header("opt-1", 1, ["Región · Enero", "Zona · Mes 1", "Norte · 10"]),
              header("opt-2", 2, ["Zona · Mes 1", "Norte · 10"]),
            ],
          },
        ],
        ({ path, method }) =>
          method === "POST" && path === "/docengine/ingestion-jobs/job-1/review"
            ? { body: {} }
            : undefined,
      ),
    );
    renderLoader(<IngestionReviewsPanel />, backend);
    expect(
      await screen.findByText(
        "No está claro qué fila nombra las columnas de tu archivo · vence en 3 días",
      ),
    ).toBeTruthy();
    expect(screen.getByText("Elige la fila de encabezado")).toBeTruthy();
    expect(screen.getByText("Metas · Fila 2")).toBeTruthy();
    expect(screen.getAllByText("Fila de encabezado")).toHaveLength(2);
    // Each candidate shows its lines whole, the shared ones under both.
    expect(screen.getByText("Región · Enero")).toBeTruthy();
    expect(screen.getAllByText("Norte · 10")).toHaveLength(2);
    expect([checkbox("opt-1").checked, checkbox("opt-2").checked]).toEqual([false, false]);
    fireEvent.click(checkbox("opt-2"));
    expect(checkbox("opt-1").disabled).toBe(true);
    fireEvent.click(button("Cargar con lo seleccionado"));
    await waitFor(() => expect(screen.queryByText("Necesitan tu revisión")).toBeNull());
    expect(backend.requests.find((r) => r.method === "POST")?.body).toEqual({ accept: ["opt-2"] });
  });

  it("shows the backend's refusal in the card and unlocks it", async () => {
    const backend = loaderOverFakeBackend(
      reviews([REVIEW], ({ method }) =>
        method === "POST"
          ? { status: 409, body: { status: 409, message: "La revisión ya se decidió" } }
          : undefined,
      ),
    );
    renderLoader(<IngestionReviewsPanel />, backend);
    await screen.findByText("Necesitan tu revisión");
    fireEvent.click(button("Cancelar carga"));
    expect((await screen.findByRole("alert")).textContent).toBe("La revisión ya se decidió");
    expect(button("Cancelar carga").disabled).toBe(false);
    expect(screen.getByText("Necesitan tu revisión")).toBeTruthy();
  });

  it("keeps two reviews' options apart when their options share an id", async () => {
    const shared = {
      id: "opt-1",
      kind: "column",
      entity: "Ventas",
      targetField: "Precio",
      resolves: ["missing:Ventas.Precio"],
      recommended: false,
      preview: [],
    };
    const second = { ...REVIEW, jobId: "job-2", uploadId: "up-2", fileName: "compras.xlsx" };
    renderLoader(
      <IngestionReviewsPanel />,
      loaderOverFakeBackend(
        reviews([
          { ...REVIEW, options: [shared] },
          { ...second, options: [shared] },
        ]),
      ),
    );
    await screen.findByText("compras.xlsx", { exact: false });
    const [first, other] = screen.getAllByRole("checkbox") as HTMLInputElement[];
    // Clicking the second card's option text ticks the second card's box, not the first's.
    fireEvent.click(other!.closest("label")!);
    expect([first!.checked, other!.checked]).toEqual([false, true]);
    const ids = screen.getAllByRole("checkbox").map((box) => box.id);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it("locks every control of a review the user may not decide", async () => {
    renderLoader(
      <IngestionReviewsPanel />,
      loaderOverFakeBackend(reviews([{ ...REVIEW, canDecide: false }])),
    );
    await screen.findByText(
      "Solo quien subió el archivo o un administrador puede decidir esta revisión.",
    );
    expect(["o1", "o2", "o3"].map((id) => checkbox(id).disabled)).toEqual([true, true, true]);
    expect([
      button("Cancelar carga").disabled,
      button("Cargar con lo seleccionado").disabled,
    ]).toEqual([true, true]);
  });
});

const LINK = {
  id: "l1",
  sourceEntity: "Ventas",
  sourceField: "cliente",
  targetEntity: "Clientes",
  targetField: "codigo",
  coverage: 0.94,
  matched: 940,
  total: 1000,
  samples: ["C-001", "C-002"],
  canDecide: true,
};

function links(items: unknown[], decide?: Route): Route[] {
  return [
    ({ path, method }) =>
      method === "GET" && path === "/docengine/link-suggestions" ? { body: { items } } : undefined,
    ...(decide ? [decide] : []),
    emptyLists,
  ];
}

describe("LinkSuggestionsPanel", () => {
  it("draws the card with its match, samples and missing values", async () => {
    renderLoader(<LinkSuggestionsPanel />, loaderOverFakeBackend(links([LINK])));
    const card = await screen.findByRole("article");
    expect(within(card).getByText("Ventas · cliente")).toBeTruthy();
    expect(within(card).getByText("Clientes · codigo")).toBeTruthy();
    expect(within(card).getByText("940 de 1000 valores coinciden (94%)")).toBeTruthy();
    expect(within(card).getByText("C-002")).toBeTruthy();
    expect(
      within(card).getByText(
        "60 valores todavía no están en Clientes: se vincularán cuando los cargues.",
      ),
    ).toBeTruthy();
  });

  it("links, removes the card and tells the counts", async () => {
    const backend = loaderOverFakeBackend(
      links([LINK], ({ method }) =>
        method === "POST" ? { body: { linked: 940, pending: 60 } } : undefined,
      ),
    );
    renderLoader(<LinkSuggestionsPanel />, backend);
    await screen.findByRole("article");
    fireEvent.click(button("Vincular"));
    await waitFor(() => expect(screen.queryByRole("article")).toBeNull());
    expect(backend.shown).toEqual([
      [
        "success",
        "Datos vinculados",
        "Se vincularon 940 filas de Ventas con Clientes. 60 filas esperan a que cargues su codigo; se vincularán solas.",
      ],
    ]);
  });

  it("declines without a notice, and a locked card shows why", async () => {
    const backend = loaderOverFakeBackend(
      links([LINK, { ...LINK, id: "l2", canDecide: false, matched: 1000 }], ({ method }) =>
        method === "POST" ? { body: {} } : undefined,
      ),
    );
    renderLoader(<LinkSuggestionsPanel />, backend);
    const [first, second] = await screen.findAllByRole("article");
    expect(within(second as HTMLElement).getByText(/Solo quien subió el archivo/)).toBeTruthy();
    expect(within(second as HTMLElement).queryByText(/todavía no/)).toBeNull();
    fireEvent.click(within(first as HTMLElement).getByRole("button", { name: "No vincular" }));
    await waitFor(() => expect(screen.getAllByRole("article")).toHaveLength(1));
    expect(backend.requests.find((r) => r.method === "POST")?.body).toEqual({ dismiss: true });
    expect(backend.shown).toEqual([]);
  });
});
