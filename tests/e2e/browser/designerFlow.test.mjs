// The designer's whole road in a plain browser against the stand-in, as a user takes it: a
// schema built by hand on the canvas with a formula, saved to the cloud, changed and synced,
// turned into a data model, then deleted here and brought back from its cloud card.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import {
  connectBoxes,
  createSchema,
  designerPage,
  dragBy,
  relations,
  rowNames,
  storedSchema,
  tables,
} from "./lib/designer.mjs";
import { newTenantUser } from "./lib/standInApi.mjs";
import { appUrl, browserForFile, screenshot, signInThroughForm } from "./lib/harness.mjs";

const openPage = browserForFile();
const NAME = "Tienda";

const noticeTitles = (page) =>
  page.evaluate(() => window.__virelantTestHooks.noticesShown.map((notice) => notice.title));

async function addColumn(page, table, name, type) {
  await table.getByRole("button", { name: /^Agregar columna a / }).click();
  await table.getByPlaceholder("Nombre").fill(name);
  await table.getByLabel("Tipo de la columna").selectOption(type);
  await table.getByPlaceholder("Nombre").press("Enter");
  await table.getByPlaceholder("Nombre").waitFor({ state: "detached" });
}

/** Waits until the autosave has stored what the canvas shows. */
async function autosaved(page, check) {
  for (let i = 0; i < 60; i += 1) {
    const record = await storedSchema(page, NAME);
    if (record !== null && check(record)) return record;
    await page.waitForTimeout(200);
  }
  assert.fail("the autosave did not store the canvas");
}

describe("designer road", () => {
  test("build by hand, save, change and sync, generate, delete and import back", async () => {
    const { userName } = await newTenantUser("disenio");
    const { context, page, errors } = await openPage({ reducedMotion: "reduce" });
    try {
      await signInThroughForm(page, userName);
      await page.waitForURL(`${appUrl}/dashboards`);
      await designerPage(page);
      await createSchema(page, NAME);

      // Two tables by click, three columns (a duplicate refused), one relation.
      await page.getByRole("button", { name: "Agregar hoja" }).click();
      const pane = page.locator(".react-flow__pane");
      await pane.click({ position: { x: 120, y: 120 }, modifiers: ["Shift"] });
      await pane.click({ position: { x: 560, y: 160 } });
      const [first, second] = [tables(page).nth(0), tables(page).nth(1)];
      // Two tables of one name could not go to the cloud: the second is renamed in place.
      await second.getByText("Mi Servicio", { exact: true }).dblclick();
      await second.getByRole("textbox", { name: "Nombre de la tabla" }).fill("clientes");
      await page.keyboard.press("Enter");
      await second.getByText("clientes", { exact: true }).waitFor();
      await addColumn(page, first, "cantidad", "integer");
      await addColumn(page, first, "precio_unitario", "decimal");
      await first.getByRole("button", { name: "Agregar columna a Mi Servicio" }).click();
      await first.getByPlaceholder("Nombre").fill("Cantidad");
      await first.getByPlaceholder("Nombre").press("Enter");
      await page.getByText("Ya existe una fila con ese nombre en esta tabla").waitFor();
      await addColumn(page, first, "total", "decimal");
      assert.deepEqual(await rowNames(first), [
        "nombre",
        "metodo",
        "cantidad",
        "precio_unitario",
        "total",
      ]);
      await connectBoxes(page, first, second);
      await relations(page).first().waitFor({ state: "attached" });

      // A formula written with completions, shown and stored in its normalised form.
      await first.getByRole("button", { name: "Agregar fórmula (total)" }).click();
      const dialog = page.getByRole("dialog", { name: "Fórmula de la columna" });
      await dialog.waitFor();
      await page.keyboard.type("redondear({cant");
      await page.keyboard.press("Enter");
      await page.keyboard.type("*{precio_unitario};2)");
      const normalised = "ROUND({cantidad}*{precio_unitario}, 2)";
      await dialog.getByText(`= ${normalised}`).waitFor();
      await page.keyboard.press("Enter");
      await dialog.waitFor({ state: "detached" });
      await first.getByRole("button", { name: `Fórmula: ${normalised} (total)` }).waitFor();
      await autosaved(page, (record) =>
        record.nodes.some((node) => node.data.rows.some((row) => row.formula === normalised)),
      );
      await screenshot(page, "designer-road-canvas");

      // Saved to the cloud from the list.
      await page.getByRole("button", { name: "Volver" }).click();
      await page.getByRole("button", { name: "Guardar en la nube" }).click();
      await page.getByText("Guardado en la nube", { exact: true }).waitFor();
      assert.ok((await noticeTitles(page)).includes("Schema guardado en la nube"));

      // Positions count in whole units, so a moved table, like a new column, is a change
      // the cloud copy does not have yet.
      await page.getByRole("button", { name: NAME, exact: true }).click();
      const storedBefore = await storedSchema(page, NAME);
      const { id: movedId, position: from } = storedBefore.nodes[1];
      const header = second.locator("span", { hasText: "clientes" }).first();
      await dragBy(page, second, header, 80, 120);
      await autosaved(page, (record) => {
        const node = record.nodes.find((candidate) => candidate.id === movedId);
        return node.position.y > from.y + 50;
      });
      await page.getByText("No sincronizado", { exact: true }).waitFor();
      await addColumn(page, second, "descripcion", "string");
      await page.getByRole("button", { name: "Volver" }).click();
      await page.getByText("No sincronizado", { exact: true }).waitFor();
      await page.getByRole("button", { name: "Sincronizar" }).click();
      await page.getByText("Guardado en la nube", { exact: true }).waitFor();
      assert.ok((await noticeTitles(page)).includes("Schema sincronizado"));

      // The data model: read-only in the list and in the editor.
      await page.getByRole("button", { name: "Generar modelo" }).click();
      await page
        .getByRole("dialog", { name: "Generar modelo de datos" })
        .getByRole("button", { name: "Generar" })
        .click();
      await page.getByText("Solo lectura", { exact: true }).waitFor();
      assert.ok((await noticeTitles(page)).includes("Modelo de datos generado"));
      await page.getByRole("button", { name: NAME, exact: true }).click();
      await page.getByText("Modelo generado", { exact: true }).waitFor();
      assert.equal(await page.getByRole("button", { name: "Agregar hoja" }).count(), 0);
      assert.equal(await page.getByRole("button", { name: /^Agregar columna/ }).count(), 0);
      await screenshot(page, "designer-road-read-only");

      // Deleted here, it is still in the cloud and comes back read-only.
      await page.getByRole("button", { name: "Volver" }).click();
      await page.getByRole("button", { name: `Borrar ${NAME}` }).click();
      await page.getByText("Solo en la nube", { exact: true }).waitFor();
      await page.getByRole("button", { name: "Abrir en este equipo" }).click();
      await page.getByRole("button", { name: "Volver" }).waitFor();
      // The graph editor draws relations once it has measured the boxes they join.
      await relations(page).first().waitFor({ state: "attached" });
      assert.equal(await tables(page).count(), 2);
      assert.equal(await relations(page).count(), 1);
      assert.equal(await page.getByText("Modelo generado", { exact: true }).count(), 1);
      assert.equal(await page.getByRole("button", { name: "Agregar hoja" }).count(), 0);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});
