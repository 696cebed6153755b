import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { describe, expect, it, vi } from "vitest";
import { deferred } from "../testing/fakes";
import { emptyLists, loaderOverFakeBackend, type Route } from "../testing/fakeBackend";
import { renderLoader } from "../testing/renderLoader";
import { LoaderPage } from "./LoaderPage";

const XLSX = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

const presigned: Route = ({ path }) =>
  path.startsWith("/docengine/url/presigned")
    ? { body: { url: "http://store.test/objects/u1.xlsx?X-Signature=s", uploadId: "u1" } }
    : undefined;

function setup(
  routes: Route[] = [emptyLists, presigned],
  put?: () => Promise<number> | number,
  host?: Parameters<typeof loaderOverFakeBackend>[2],
) {
  const backend = loaderOverFakeBackend(routes, put, host);
  renderLoader(
    <MemoryRouter>
      <LoaderPage />
    </MemoryRouter>,
    backend,
  );
  return backend;
}

const fileInput = () => screen.getByTestId("file-input") as HTMLInputElement;
const pick = (file: File) => fireEvent.change(fileInput(), { target: { files: [file] } });
const workbook = (name = "ventas.xlsx", bytes = 5) =>
  new File(["x".repeat(bytes)], name, { type: XLSX });
const submit = () => screen.getByRole("button", { name: "Subir archivo" });

describe("LoaderPage", () => {
  it("shows only the heading, the form and the status line while nothing is pending", async () => {
    const backend = setup();
    expect(screen.getByRole("heading", { name: "Sube tus documentos" })).toBeTruthy();
    expect(screen.getByText(".xlsx, .xls · máx. 25 MB")).toBeTruthy();
    expect(
      screen.getByText("Hasta 100.000 filas por hoja, 200.000 en total y 20 hojas"),
    ).toBeTruthy();
    expect(fileInput().accept).toBe(".xlsx,.xls");
    expect((submit() as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByLabelText("Documento en carga")).toBeNull();
    await waitFor(() =>
      expect(backend.requests.map((r) => r.path).sort()).toEqual([
        "/docengine/ingestion-limits",
        "/docengine/ingestion-reviews",
        "/docengine/link-suggestions",
      ]),
    );
    expect(screen.queryByText("Necesitan tu revisión")).toBeNull();
    expect(screen.queryByText("Vínculos encontrados entre tus archivos")).toBeNull();
  });

  it("shows the tenant's limits once they are read", async () => {
    setup([
      ({ path }) =>
        path === "/docengine/ingestion-limits"
          ? {
              body: {
                maxFileBytes: 10 * 1_048_576,
                maxRowsPerSheet: 1500,
                maxTotalRows: 12500,
                maxSheets: 3,
              },
            }
          : undefined,
      emptyLists,
    ]);
    expect(await screen.findByText(".xlsx, .xls · máx. 10 MB")).toBeTruthy();
    expect(screen.getByText("Hasta 1500 filas por hoja, 12.500 en total y 3 hojas")).toBeTruthy();
  });

  it("stages a valid file, and an invalid one clears it with the check's message every time", () => {
    setup();
    pick(workbook());
    expect(screen.getByTestId("document-stage").textContent).toBe("En staging");
    expect(screen.getByTestId("document-progress").textContent).toBe("0%");
    expect((submit() as HTMLButtonElement).disabled).toBe(false);

    const csv = new File(["a"], "datos.csv", { type: "text/csv" });
    pick(csv);
    expect(screen.getByRole("alert").textContent).toBe("Solo se permiten archivos: .xlsx, .xls");
    expect(screen.queryByLabelText("Documento en carga")).toBeNull();
    expect((submit() as HTMLButtonElement).disabled).toBe(true);

    // The same file again is noticed, because the input was emptied.
    expect(fileInput().value).toBe("");
    pick(csv);
    expect(screen.getByRole("alert").textContent).toBe("Solo se permiten archivos: .xlsx, .xls");
  });

  it("uploads to 100% and keeps the file until it is removed", async () => {
    const backend = setup();
    pick(workbook());
    fireEvent.click(submit());
    expect(await screen.findByText("Documento subido correctamente")).toBeTruthy();
    expect(screen.getByTestId("document-stage").textContent).toBe("Completado");
    expect(screen.getByTestId("document-progress").textContent).toBe("100%");
    expect(backend.shown).toEqual([
      ["info", "Archivo subido", "ventas.xlsx está en cola para procesarse."],
    ]);
    expect(
      backend.requests.some((r) => r.path === "/docengine/url/presigned?name=ventas.xlsx&size=5"),
    ).toBe(true);

    fireEvent.click(screen.getByRole("button", { name: "Quitar archivo" }));
    expect(screen.queryByLabelText("Documento en carga")).toBeNull();
    expect((submit() as HTMLButtonElement).disabled).toBe(true);
  });

  it("shows the store's refusal under the zone and resets the card", async () => {
    setup(undefined, () => 403);
    pick(workbook());
    fireEvent.click(submit());
    expect((await screen.findByRole("alert")).textContent).toBe(
      "R2 upload failed with status 403 Forbidden",
    );
    expect(screen.queryByLabelText("Documento en carga")).toBeNull();
    expect(screen.queryByText("ventas.xlsx")).toBeNull();
  });

  it("takes the first of two dropped files, and ignores drops while an upload runs", async () => {
    const put = deferred<number>();
    setup(undefined, () => put.promise);
    const zone = screen.getByTestId("drop-zone");
    fireEvent.drop(zone, { dataTransfer: { files: [workbook("a.xlsx"), workbook("b.xlsx")] } });
    expect(within(zone).getByText("a.xlsx")).toBeTruthy();
    expect(screen.queryByText("b.xlsx")).toBeNull();

    fireEvent.click(submit());
    await waitFor(() => expect(screen.getByTestId("document-progress").textContent).toBe("50%"));
    expect(screen.queryByRole("button", { name: "Quitar archivo" })).toBeNull();
    fireEvent.drop(zone, { dataTransfer: { files: [workbook("c.xlsx")] } });
    expect(screen.queryByText("c.xlsx")).toBeNull();

    await act(async () => put.resolve(200));
    expect(await screen.findByText("Documento subido correctamente")).toBeTruthy();
  });

  it("in the desktop host, sends the workbook the native chooser picked through the host", async () => {
    const host = {
      chooseFile: vi.fn(async () => ({ id: "file-1", name: "Ventas.XLSX", size: 5 })),
      uploadFile: vi.fn(async () => ({ status: 200, body: "" })),
      cancelUpload: vi.fn(async () => undefined),
    };
    const backend = setup(undefined, undefined, host);
    fireEvent.click(screen.getByRole("button", { name: "Cargar archivo" }));
    expect((await screen.findAllByText("Ventas.XLSX")).length).toBeGreaterThan(0);
    expect(host.chooseFile).toHaveBeenCalledWith("Elegir archivo", ["*.xlsx", "*.xls"]);

    fireEvent.click(submit());
    expect(await screen.findByText("Documento subido correctamente")).toBeTruthy();
    expect(host.uploadFile).toHaveBeenCalledWith({
      id: "file-1",
      url: "http://store.test/objects/u1.xlsx?X-Signature=s",
      headers: { "Content-Type": XLSX },
    });
    expect(
      backend.requests.some((r) => r.path === "/docengine/url/presigned?name=Ventas.XLSX&size=5"),
    ).toBe(true);
  });

  it("in the desktop host, a cancelled chooser stages nothing and a failed one says so", async () => {
    const host = {
      chooseFile: vi
        .fn()
        .mockResolvedValueOnce(null)
        .mockRejectedValueOnce(new Error("upload: webshell: the window is not open")),
      uploadFile: vi.fn(),
      cancelUpload: vi.fn(),
    };
    setup(undefined, undefined, host);
    const chooser = screen.getByRole("button", { name: "Cargar archivo" });
    fireEvent.click(chooser);
    await waitFor(() => expect(host.chooseFile).toHaveBeenCalledTimes(1));
    expect((submit() as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(chooser);
    expect((await screen.findByRole("alert")).textContent).toBe(
      "No se pudo abrir el selector de archivos",
    );
    expect((submit() as HTMLButtonElement).disabled).toBe(true);
  });
});
