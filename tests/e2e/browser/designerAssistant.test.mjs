// The designer's assistant in a plain browser against the stand-in: a request whose answer
// carries a formula the designer refuses comes back with that formula removed and said so,
// can still be accepted, and accepting it offers the Excel template, which only the
// desktop program can write. The answer arrives through the notification feed (a plain
// browser has no event stream).
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { newTenantUser } from "./lib/standInApi.mjs";
import { browserForFile, screenshot, signInThroughForm } from "./lib/harness.mjs";
import { assertNoViolations } from "./lib/axe.mjs";
import { storedSchema } from "./lib/designer.mjs";

const openPage = browserForFile();

/**
 * Stores a local schema whose "total" is a decimal computed as text: the stand-in's
 * assistant passes it through untouched (it names known columns and functions), while the
 * designer's own check refuses it.
 */
async function seedSchema(page, name) {
  await page.waitForFunction(() => window.__virelantTestHooks?.registry !== undefined);
  await page.evaluate(async (schemaName) => {
    const { registry } = window.__virelantTestHooks;
    const row = (fieldName, type, formula) =>
      formula ? { fieldName, type, formula } : { fieldName, type };
    await registry.nodesBucket.saveSchema({
      name: schemaName,
      nodes: [
        {
          id: "node-ventas",
          type: "customForm",
          position: { x: 0, y: 0 },
          width: 256,
          height: 208,
          style: { width: 256, height: 208 },
          data: {
            headerTable: "ventas",
            rows: [
              row("id", "integer"),
              row("cantidad", "integer"),
              row("total", "decimal", 'IF({cantidad}>0, "alto", "bajo")'),
            ],
          },
        },
      ],
      edges: [],
      cloudStatus: "draft",
      aiReplies: [],
    });
  }, name);
}

/**
 * Every table box on screen inside the canvas, with room on every side, and clear of the
 * toolbar and panel floating over its right side; in each box its last column line shown
 * whole.
 */
async function assertFittedWithAllColumns(page) {
  // The view moves to the fit in one step; wait until it stands still.
  let before = null;
  for (let i = 0; i < 40; i += 1) {
    const now = await page.locator(".react-flow__viewport").getAttribute("style");
    if (now === before) break;
    before = now;
    await page.waitForTimeout(100);
  }
  const result = await page.evaluate(() => {
    const margin = 24;
    const pane = document.querySelector(".react-flow").getBoundingClientRect();
    const overlay = document.querySelector("[data-canvas-overlay]").getBoundingClientRect();
    return [...document.querySelectorAll(".react-flow__node")].map((node) => {
      const box = node.getBoundingClientRect();
      const lines = node.querySelectorAll("li");
      const last = lines[lines.length - 1]?.getBoundingClientRect();
      return {
        name: node.querySelector("span")?.textContent,
        lines: lines.length,
        // With room around it: a view left alone puts the first box in the corner.
        inside:
          box.left >= pane.left + margin &&
          box.top >= pane.top + margin &&
          box.bottom <= pane.bottom - margin &&
          box.right <= overlay.left - margin,
        lastShown: last === undefined || last.bottom <= box.bottom + 0.5,
      };
    });
  });
  assert.ok(result.length > 0);
  for (const box of result) {
    assert.ok(box.inside, `${box.name} is fitted clear of the panels: ${JSON.stringify(result)}`);
    assert.ok(box.lastShown, `${box.name} shows its ${box.lines} columns`);
  }
}

describe("designer assistant", () => {
  test("a proposal with a refused formula is announced, accepted, and leads to the Excel dialog", async () => {
    const { userName } = await newTenantUser("asistente");
    const { context, page, errors } = await openPage({ reducedMotion: "reduce" });
    try {
      await signInThroughForm(page, userName);
      await page.getByRole("link", { name: "Cargar" }).click();
      await page.waitForURL(/\/loader\//);
      await seedSchema(page, "Tienda IA");
      await page.getByRole("link", { name: "Diseñar mi archivo" }).click();
      await page.getByRole("button", { name: "Tienda IA", exact: true }).click();
      await page.getByRole("button", { name: "IA", exact: true }).click();

      const panel = page.getByTestId("assistant-panel");
      await panel.getByRole("heading", { name: "Asistente IA" }).waitFor();
      await panel
        .getByText(
          "Describe lo que necesitás y la IA te explicará acá los pasos que va a seguir sobre el esquema.",
        )
        .waitFor();
      const message = panel.getByRole("textbox", { name: "Mensaje para la IA" });
      assert.equal(await message.getAttribute("placeholder"), "Comienza a escribir...");
      await message.fill("agrega la columna nota a ventas");
      await message.press("Enter");
      await panel.getByText("agrega la columna nota a ventas").waitFor();

      await panel.getByText("Esquema propuesto listo para revisar.").waitFor({ timeout: 30_000 });
      await assertFittedWithAllColumns(page);
      const warning = panel.getByText(
        "Quité una fórmula inválida. Puedes aceptar y corregirlas con el botón fx de la columna:",
      );
      await warning.waitFor();
      const removed = await warning.locator("xpath=..").locator("li").allTextContents();
      assert.equal(removed.length, 1, removed.join(" | "));
      assert.match(removed[0], /^ventas\.total: /);
      assert.equal(await panel.getByText("Corrige esto antes de aceptar:").count(), 0);
      const fix = panel.getByRole("button", { name: "Pedirle a la IA que lo arregle" });
      assert.equal(await fix.isEnabled(), true);
      await screenshot(page, "designer-assistant-proposal");
      await assertNoViolations(page, "the assistant's proposal", {
        include: "[data-testid=assistant-panel]",
      });

      const accept = panel.getByRole("button", { name: "Aceptar y aplicar" });
      assert.equal(await accept.isEnabled(), true);
      await accept.click();

      const dialog = page.getByRole("dialog", { name: "Generar plantilla Excel" });
      await dialog.waitFor();
      await dialog.getByText("Tienda IA.xlsx").waitFor();
      await dialog
        .getByText("Elegir carpeta y descargar solo funciona en la app de escritorio.")
        .waitFor();
      await dialog.getByText("Ninguna carpeta seleccionada").waitFor();
      assert.equal(await dialog.getByRole("button", { name: "Elegir ruta" }).isDisabled(), true);
      assert.equal(await dialog.getByRole("button", { name: "Generar Excel" }).isDisabled(), true);
      // The accepted canvas no longer carries the refused formula, so nothing is left to fix.
      assert.equal(
        await dialog.getByText("Corrige estas formulas antes de generar el Excel").count(),
        0,
      );
      assert.equal(await panel.getByText("Esquema propuesto listo para revisar.").count(), 0);
      await screenshot(page, "designer-excel-dialog-browser");
      await assertNoViolations(page, "the Excel dialog in a browser", { include: "[role=dialog]" });

      // The conversation is the schema's: back at the list and into the same schema again,
      // it is shown, and the autosave after a click on the canvas keeps it stored.
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      await page.getByRole("button", { name: "Volver" }).click();
      await page.getByRole("heading", { name: "Mis schemas" }).waitFor();
      await page.getByRole("button", { name: "Tienda IA", exact: true }).click();
      await page.getByRole("button", { name: "IA", exact: true }).click();
      await panel.getByText("agrega la columna nota a ventas").waitFor();
      await page.locator(".react-flow__node").first().click();
      await page.waitForTimeout(2500);
      const record = await storedSchema(page, "Tienda IA");
      assert.equal(record.aiReplies[0]?.userReply, "agrega la columna nota a ventas");
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});
