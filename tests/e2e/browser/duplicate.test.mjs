// A workbook loaded twice in a plain browser against the stand-in: the second upload is
// refused by the job, and the tracker's failure toast tells when the rows came in first.
// The test has a tenant of its own, so it starts with no data.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { repoRoot } from "./lib/deps.mjs";
import { datasetsOf, newTenantUser } from "./lib/standInApi.mjs";
import { browserForFile, screenshot, signInThroughForm } from "./lib/harness.mjs";

const openPage = browserForFile();
const fixture = join(repoRoot, "tests/e2e/fixtures/Ventas_2024-03.xlsx");

/** Today in UTC as the stand-in writes dates in its messages: DD/MM/YYYY. */
function today() {
  const [year, month, day] = new Date().toISOString().slice(0, 10).split("-");
  return `${day}/${month}/${year}`;
}

/** Waits for a toast with this title and answers its description. */
async function toastDescription(page, title) {
  const shown = page
    .locator("[data-sileo-toast]")
    .filter({ has: page.locator("[data-sileo-title]", { hasText: title }) })
    .first();
  await shown.waitFor({ timeout: 20_000 });
  return shown.locator("[data-sileo-description]").textContent();
}

test("a workbook uploaded again, under its name or another, fails with the date and rows of the first load", async () => {
  const { userName } = await newTenantUser("duplicado");
  const { context, page, errors } = await openPage();
  const upload = async (file) => {
    await page.getByTestId("file-input").setInputFiles(file);
    await page.getByRole("button", { name: "Subir archivo" }).click();
  };
  const rows = async () =>
    (await datasetsOf(userName)).entities.map((entity) => [entity.name, entity.rowCount]);
  try {
    await signInThroughForm(page, userName);
    await page.getByRole("link", { name: "Cargar" }).click();
    await page.getByRole("heading", { name: "Sube tus documentos" }).waitFor();

    await upload(fixture);
    await toastDescription(page, "Carga de datos completada");
    assert.deepEqual(await rows(), [["Ventas", 8]]);

    const copies = [
      fixture,
      {
        name: "ventas marzo (copia).xlsx",
        mimeType: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
        buffer: readFileSync(fixture),
      },
    ];
    for (const copy of copies) {
      await upload(copy);
      const detail = await toastDescription(page, "Error al cargar datos");
      assert.equal(detail, `este archivo ya se cargó el ${today()} (8 filas en Ventas)`);
      // The failure toast goes before the next upload, so each copy is seen failing.
      await page
        .locator("[data-sileo-title]", { hasText: "Error al cargar datos" })
        .waitFor({ state: "detached", timeout: 20_000 });
    }
    await screenshot(page, "loader-duplicate");
    assert.deepEqual(await rows(), [["Ventas", 8]]);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
