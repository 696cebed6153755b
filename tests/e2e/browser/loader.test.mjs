// Data loading in a plain browser against the stand-in: the upload through the presigned URL,
// the job followed by polling (there is no event stream here), reviews and link suggestions.
// Every test has a tenant of its own, so what one loads never meets another's data.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, describe, test } from "node:test";
import { repoRoot } from "./lib/deps.mjs";
import { datasetsOf, loadThroughApi, newTenantUser } from "./lib/standInApi.mjs";
import {
  browserForFile,
  control,
  screenshot,
  signInThroughForm,
  toastShown,
} from "./lib/harness.mjs";

const openPage = browserForFile();
const fixtures = join(repoRoot, "tests/e2e/fixtures");
const fixture = (name) => join(fixtures, name);

const DEFAULT_JOB_DELAY_MS = 800;
after(async () => {
  await control("POST", "/ingestion/speed", { delayMs: DEFAULT_JOB_DELAY_MS });
});

/** A signed-in page on "Cargar mi archivo" for a new user of a tenant of its own. */
async function loaderPage(prefix) {
  const { userName } = await newTenantUser(prefix);
  const opened = await openPage();
  await signInThroughForm(opened.page, userName);
  await opened.page.getByRole("link", { name: "Cargar" }).click();
  await opened.page.waitForURL(/\/loader\/load-file$/);
  await opened.page.getByRole("heading", { name: "Sube tus documentos" }).waitFor();
  return { ...opened, userName };
}

async function pick(page, file) {
  await page.getByTestId("file-input").setInputFiles(file);
}

describe("upload", () => {
  test("a workbook goes from staging to the object store, then through the job to its data", async () => {
    // Slow enough for the 3-second polling to see the job while it is processing.
    await control("POST", "/ingestion/speed", { delayMs: 3500 });
    const { context, page, errors, userName } = await loaderPage("carga");
    try {
      await pick(page, fixture("Ventas_2024-03.xlsx"));
      const card = page.getByRole("region", { name: "Documento en carga" });
      await card.getByText("Ventas_2024-03.xlsx").waitFor();
      assert.equal(await card.getByTestId("document-stage").textContent(), "En staging");
      assert.equal(await card.getByTestId("document-progress").textContent(), "0%");

      await page.getByRole("button", { name: "Subir archivo" }).click();
      await card.getByText("Documento subido correctamente").waitFor();
      assert.equal(await card.getByTestId("document-progress").textContent(), "100%");
      assert.equal(await card.getByTestId("document-stage").textContent(), "Completado");
      await toastShown(page, "Archivo subido");
      await toastShown(page, "Procesando archivo");
      await screenshot(page, "loader-processing");
      await toastShown(page, "Carga de datos completada");

      const { entities } = await datasetsOf(userName);
      const ventas = entities.find((entity) => entity.name === "Ventas");
      assert.equal(ventas?.rowCount, 8, JSON.stringify(entities));
      assert.deepEqual(
        ventas.fields.map((field) => field.name),
        ["Fecha", "Cliente", "Producto", "Cantidad", "Precio", "Total"],
      );
      assert.deepEqual(errors, []);
    } finally {
      await control("POST", "/ingestion/speed", { delayMs: DEFAULT_JOB_DELAY_MS });
      await context.close();
    }
  });

  test("a file of another type, or over the size limit, is refused before any request", async () => {
    const { context, page } = await loaderPage("tipos");
    // The large file is picked by path: as a buffer its 25 MiB would cross the browser's
    // protocol as base64, which takes most of a minute on a busy machine.
    const folder = mkdtempSync(join(tmpdir(), "virelant-e2e-large-"));
    const large = join(folder, "grande.xlsx");
    writeFileSync(large, Buffer.alloc(26_214_401));
    try {
      const presigned = [];
      page.on("request", (request) => {
        if (request.url().includes("/docengine/url/presigned")) presigned.push(request.url());
      });
      const alert = page.getByRole("alert");
      const cases = [
        {
          file: { name: "notas.txt", mimeType: "text/plain", buffer: Buffer.from("hola") },
          message: "Solo se permiten archivos: .xlsx, .xls",
        },
        {
          // One byte over the 25 MiB default limit.
          file: large,
          message:
            "El archivo pesa 25 MB y el máximo por carga es 25 MB. Divídelo en varios archivos.",
        },
      ];
      for (const { file, message } of cases) {
        await pick(page, file);
        await alert.filter({ hasText: message }).waitFor();
        assert.ok(await page.getByRole("button", { name: "Subir archivo" }).isDisabled());
      }
      await screenshot(page, "loader-too-large");
      assert.deepEqual(presigned, []);
    } finally {
      await context.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test("an object store refusing the PUT shows its status under the drop zone", async () => {
    const { context, page, userName } = await loaderPage("rechazo");
    try {
      await control("POST", "/objects/refuse-next", { status: 403 });
      await pick(page, fixture("Ventas_2024-03.xlsx"));
      await page.getByRole("button", { name: "Subir archivo" }).click();
      const alert = page.getByRole("alert");
      await alert.waitFor();
      assert.match(await alert.textContent(), /^R2 upload failed with status 403\b/);
      // The selection is cleared and nothing was loaded.
      assert.ok(await page.getByRole("button", { name: "Subir archivo" }).isDisabled());
      assert.deepEqual((await datasetsOf(userName)).entities, []);
    } finally {
      await context.close();
    }
  });
});

describe("tables among notes", () => {
  test("a table under a title and notes loads its own columns and the notice says which rows", async () => {
    const { context, page, errors, userName } = await loaderPage("notas");
    try {
      await pick(page, fixture("Ventas_con_notas.xlsx"));
      await page.getByRole("button", { name: "Subir archivo" }).click();
      await toastShown(page, "Carga de datos completada");
      await page
        .getByText("Se tomó la fila 4 como encabezado y se omitieron 3 filas de notas.", {
          exact: false,
        })
        .first()
        .waitFor();
      await screenshot(page, "loader-notes");
      const { entities } = await control(
        "GET",
        `/datasets?userName=${encodeURIComponent(userName)}&limit=1`,
      );
      const ventas = entities.find((e) => e.name === "Ventas");
      assert.deepEqual(
        ventas?.fields.map((field) => [field.name, field.kind]),
        [
          ["Fecha", "text"],
          ["Producto", "text"],
          ["Unidades", "number"],
          ["Monto", "number"],
        ],
        JSON.stringify(ventas),
      );
      // The numbers written with spaces around them are numbers.
      assert.deepEqual(ventas.rows, [
        { Fecha: "2024-03-01", Producto: "Café", Unidades: 3, Monto: 41.5 },
      ]);
      assert.equal(ventas.rowCount, 4);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test("an unclear header waits in a review that shows each row's lines, and loads the row chosen", async () => {
    const { context, page, userName } = await loaderPage("encabezado");
    try {
      await pick(page, fixture("Metas_encabezado.xlsx"));
      await page.getByRole("button", { name: "Subir archivo" }).click();
      await toastShown(page, "Tu archivo necesita revisión");
      const review = page.getByRole("article", { name: "Revisión de Metas_encabezado.xlsx" });
      await review.getByText("No está claro qué fila nombra las columnas de tu archivo").waitFor();
      await review.getByText("Región · Enero · Febrero").waitFor();
      await screenshot(page, "loader-header-review");
      await review.getByRole("checkbox", { name: /Metas · Fila 2/ }).check();
      await review.getByRole("button", { name: "Cargar con lo seleccionado" }).click();
      await toastShown(page, "Carga de datos completada");
      await review.waitFor({ state: "detached" });
      const metas = (await datasetsOf(userName)).entities.find((e) => e.name === "Metas");
      assert.deepEqual(
        metas?.fields.map((field) => field.name),
        ["Zona", "Mes 1", "Mes 2"],
      );
      assert.equal(metas.rowCount, 3);
    } finally {
      await context.close();
    }
  });
});

describe("after the upload", () => {
  /** March is loaded beforehand, so the upload of `name` through the page meets its data. */
  async function uploadOverMarch(page, userName, name) {
    const march = readFileSync(fixture("Ventas_2024-03.xlsx"));
    assert.equal(await loadThroughApi(userName, "Ventas_2024-03.xlsx", march), "COMPLETED");
    await pick(page, fixture(name));
    await page.getByRole("button", { name: "Subir archivo" }).click();
  }

  test("a workbook needing review shows its card and continues with the selected options", async () => {
    const { context, page, userName } = await loaderPage("revision");
    try {
      await uploadOverMarch(page, userName, "Ventas_2024-04.xlsx");
      await toastShown(page, "Tu archivo necesita revisión");
      const review = page.getByRole("article", { name: "Revisión de Ventas_2024-04.xlsx" });
      await review.waitFor();
      // The file's own "Precio unitario" is offered for the missing "Precio".
      await review.getByText("Precio unitario").first().waitFor();
      await screenshot(page, "loader-review");

      await review.getByRole("button", { name: "Cargar con lo seleccionado" }).click();
      await toastShown(page, "Carga de datos completada");
      await review.waitFor({ state: "detached" });

      // The notice may be March's own, which the feed brings late: wait for April's rows.
      const deadline = Date.now() + 20_000;
      let ventas;
      do {
        ventas = (await datasetsOf(userName)).entities.find((e) => e.name === "Ventas");
        if (ventas.rowCount !== 8) break;
        await new Promise((done) => setTimeout(done, 100));
      } while (Date.now() < deadline);
      assert.equal(ventas.rowCount, 13);
      assert.ok(!ventas.fields.some((field) => field.name === "Precio unitario"));
    } finally {
      await context.close();
    }
  });

  test("two workbooks sharing values offer a link, and linking reports the counts", async () => {
    const { context, page, userName } = await loaderPage("vinculo");
    try {
      await uploadOverMarch(page, userName, "Clientes.xlsx");
      await toastShown(page, "Carga de datos completada");
      const link = page.getByRole("article", { name: /^Vínculo / });
      await link.waitFor({ timeout: 20_000 });
      assert.match(await link.textContent(), /Ventas/);
      assert.match(await link.textContent(), /Clientes/);
      await screenshot(page, "loader-link");

      await link.getByRole("button", { name: "Vincular", exact: true }).click();
      await toastShown(page, "Datos vinculados");
      const description = await page.locator("[data-sileo-description]").first().textContent();
      assert.match(description, /Se vincularon 8 filas de Ventas con Clientes/);
      await link.waitFor({ state: "detached" });

      const { links } = await datasetsOf(userName);
      assert.deepEqual(links, [
        {
          sourceEntity: "Ventas",
          sourceField: "Cliente",
          targetEntity: "Clientes",
          targetField: "Cliente",
        },
      ]);
    } finally {
      await context.close();
    }
  });
});
