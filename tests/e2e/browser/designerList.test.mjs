// The designer's schema list in a plain browser against the stand-in: creating a schema,
// saving it to the cloud, generating its data model, deleting the local copy and bringing
// it back from the cloud. The user has a tenant of their own, so no other test's schemas
// show up as cloud cards.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { apiSignIn, newTenantUser } from "./lib/standInApi.mjs";
import {
  appUrl,
  browserForFile,
  screenshot,
  signInThroughForm,
  standInUrl,
} from "./lib/harness.mjs";
import { assertNoViolations } from "./lib/axe.mjs";

const openPage = browserForFile();

async function cloudSchemasOf(userName) {
  const { token } = await apiSignIn(userName);
  const response = await fetch(`${standInUrl}/dataloader/schemas`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  assert.equal(response.status, 200);
  return (await response.json()).schemas;
}

/**
 * Puts two related tables on a local schema, as the editor's autosave would store them.
 * The record is written through the page's own local store (test builds expose it), so the
 * list reads it exactly as it reads the editor's work.
 */
async function drawTables(page, name) {
  await page.evaluate(async (schemaName) => {
    const bucket = window.__virelantTestHooks.registry.nodesBucket;
    const record = await bucket.getSchemaByName(schemaName);
    const box = (id, headerTable, rows, x) => ({
      id,
      type: "customForm",
      position: { x, y: 0 },
      width: 256,
      height: 208,
      style: { width: 256, height: 208 },
      data: { headerTable, rows },
    });
    record.nodes = [
      box("node-a", "clientes", [{ fieldName: "id", type: "integer" }], 0),
      box(
        "node-b",
        "ventas",
        [
          { fieldName: "id", type: "integer" },
          { fieldName: "cliente_id", type: "integer" },
          { fieldName: "total", type: "decimal" },
        ],
        320,
      ),
    ];
    record.edges = [
      {
        id: "node-b-node-a",
        source: "node-b",
        target: "node-a",
        type: "smoothstep",
        style: { stroke: "#c5f404", strokeWidth: 2 },
        markerEnd: { type: "arrowclosed", color: "#c5f404" },
      },
    ];
    await bucket.saveSchema(record);
  }, name);
}

/** The pill over a hovered control (its text is also kept hidden for screen readers). */
const hintShown = (page, text) =>
  page.locator("[data-hint-pill]").getByText(text, { exact: true }).waitFor();

const noticeTitles = (page) =>
  page.evaluate(() => window.__virelantTestHooks.noticesShown.map((n) => [n.title, n.description]));

describe("schema list", () => {
  test("create, save to the cloud, generate, delete the local copy and import it back", async () => {
    const { userName } = await newTenantUser("slist");
    const { context, page, errors } = await openPage({ reducedMotion: "reduce" });
    try {
      await signInThroughForm(page, userName);
      await page.waitForURL(`${appUrl}/dashboards`);
      await page.goto(`${appUrl}/loader/design`);
      const heading = page.getByRole("heading", { name: "Mis schemas" });
      await heading.waitFor();
      await page.getByText("Aún no tienes schemas guardados").waitFor();
      await page.getByText("Crea tu primer schema para empezar a diseñar.").waitFor();
      await screenshot(page, "designer-list-empty");
      await assertNoViolations(page, "the empty schema list");

      // Create: a blank name is refused inside the dialog; Enter submits.
      await page.getByRole("button", { name: "Crear schema" }).click();
      const dialog = page.getByRole("dialog", { name: "Nuevo schema" });
      const field = dialog.getByLabel("Nombre del schema");
      await field.waitFor();
      assert.equal(await field.getAttribute("placeholder"), "Mi proyecto");
      assert.equal(await field.evaluate((input) => input === document.activeElement), true);
      await dialog.getByRole("button", { name: "Aceptar" }).click();
      await dialog.getByText("El nombre del schema es obligatorio").waitFor();
      await screenshot(page, "designer-list-create-error");
      await assertNoViolations(page, "the create dialog with its error");
      await field.fill("Ventas");
      await field.press("Enter");
      // The editor replaced the list.
      await heading.waitFor({ state: "detached" });
      assert.equal(await dialog.count(), 0);

      await drawTables(page, "Ventas");
      await page.reload();
      const card = page.getByRole("listitem").filter({
        has: page.getByRole("button", { name: "Ventas", exact: true }),
      });
      await card.getByText("Guardado local").waitFor();
      await card.getByText("Modificable", { exact: true }).waitFor();
      const generate = card.getByRole("button", { name: "Generar modelo" });
      assert.equal(await generate.isDisabled(), true);
      await generate.hover({ force: true });
      await hintShown(page, "Sincroniza el schema antes de generar el modelo");
      await screenshot(page, "designer-list-local-card");

      // Save to the cloud: the card turns "synced" and generation opens up.
      await card.getByRole("button", { name: "Guardar en la nube" }).click();
      await card.getByText("Guardado en la nube").waitFor();
      await card.getByRole("button", { name: "Sincronizar" }).waitFor();
      assert.equal(await generate.isEnabled(), true);
      assert.deepEqual(await noticeTitles(page), [["Schema guardado en la nube", "Ventas"]]);

      // Generate: the dialog asks first; the schema becomes read-only.
      await generate.click();
      const confirm = page.getByRole("dialog", { name: "Generar modelo de datos" });
      await confirm
        .getByText(
          "Se generará el modelo de datos de Ventas: se crearán las tablas y el modelo semántico. El schema quedará en solo lectura.",
        )
        .waitFor();
      await screenshot(page, "designer-list-generate-dialog");
      await confirm.getByRole("button", { name: "Generar", exact: true }).click();
      await card.getByText("Solo lectura").waitFor();
      await confirm.waitFor({ state: "detached" });
      await card.getByText("No modificable").waitFor();
      await card.getByText("Modelo generado").waitFor();
      assert.equal(await card.getByRole("button", { name: "Sincronizar" }).count(), 0);
      assert.deepEqual((await noticeTitles(page)).at(-1), ["Modelo de datos generado", "Ventas"]);
      const [cloudCopy] = await cloudSchemasOf(userName);
      assert.equal(cloudCopy.status, "generated");
      assert.deepEqual(
        cloudCopy.definition.tables.map((table) => table.name),
        ["clientes", "ventas"],
      );
      await screenshot(page, "designer-list-generated");

      // Delete the local copy: the cloud copy shows as a cloud-only card.
      await card.getByRole("button", { name: "Borrar Ventas" }).hover();
      await hintShown(page, "Borrar la copia local (se conserva en la nube)");
      await card.getByRole("button", { name: "Borrar Ventas" }).click();
      const cloudCard = page.getByRole("listitem").filter({ hasText: "Solo en la nube" });
      await cloudCard.getByText("2 tablas").waitFor();
      await cloudCard.getByText("Modelo generado").waitFor();
      assert.equal(await page.getByRole("button", { name: "Borrar Ventas" }).count(), 0);
      await screenshot(page, "designer-list-cloud-only");
      await assertNoViolations(page, "the list with a cloud-only card");

      // Import it back: the editor opens, and the list then shows it as a local copy again.
      await cloudCard.getByRole("button", { name: "Abrir en este equipo" }).click();
      await heading.waitFor({ state: "detached" });
      await page.reload();
      await card.getByText("Modelo generado").waitFor();
      await card.getByText("Solo lectura").waitFor();
      assert.equal(await page.getByText("Solo en la nube").count(), 0);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test("a list with every kind of card passes axe, and so does the generate dialog", async () => {
    const { userName } = await newTenantUser("slist-a11y");
    // A schema saved from another machine: a cloud-only card here.
    const { token } = await apiSignIn(userName);
    const saved = await fetch(`${standInUrl}/dataloader/schemas`, {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
      body: JSON.stringify({
        name: "Inventario",
        definition: {
          tables: [{ name: "productos", columns: [{ name: "id", type: "integer" }] }],
          relations: [],
        },
        layout: { nodes: [], edges: [] },
      }),
    });
    assert.equal(saved.status, 201);
    const { context, page } = await openPage({ reducedMotion: "reduce" });
    try {
      await signInThroughForm(page, userName);
      await page.waitForURL(`${appUrl}/dashboards`);
      await page.goto(`${appUrl}/loader/design`);
      await page.getByRole("button", { name: "Crear schema" }).click();
      await page.getByLabel("Nombre del schema").fill("Compras");
      await page.getByRole("button", { name: "Aceptar" }).click();
      await page.getByRole("heading", { name: "Mis schemas" }).waitFor({ state: "detached" });
      await drawTables(page, "Compras");
      await page.evaluate(() =>
        window.__virelantTestHooks.registry.nodesBucket.saveSchema({
          name: "Borrador",
          nodes: [],
          edges: [],
          cloudStatus: "draft",
          aiReplies: [],
        }),
      );
      await page.reload();
      await page.getByRole("button", { name: "Guardar en la nube" }).first().waitFor();
      const compras = page.getByRole("listitem").filter({
        has: page.getByRole("button", { name: "Compras", exact: true }),
      });
      await compras.getByRole("button", { name: "Guardar en la nube" }).click();
      await compras.getByText("Guardado en la nube", { exact: true }).waitFor();
      await page.getByRole("button", { name: "Abrir en este equipo" }).waitFor();
      await screenshot(page, "designer-list-cards");
      await assertNoViolations(page, "the list with local, synced and cloud-only cards");
      await page.setViewportSize({ width: 1600, height: 900 });
      await screenshot(page, "designer-list-wide");

      await compras.getByRole("button", { name: "Generar modelo" }).click();
      await page.getByRole("dialog", { name: "Generar modelo de datos" }).waitFor();
      await assertNoViolations(page, "the generate dialog");
    } finally {
      await context.close();
    }
  });
});
