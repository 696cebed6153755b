// The designer's formula dialog in a plain browser against the stand-in: completing a column
// and a Spanish function name from the keyboard, the live check with the backend's
// catalogue, saving the normalised text into the canvas, and axe on the open dialog.
// The table is put on the canvas and the dialog opened through the page's store, so the
// test needs none of the canvas's own gestures.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { newTenantUser } from "./lib/standInApi.mjs";
import { appUrl, browserForFile, screenshot, signInThroughForm } from "./lib/harness.mjs";
import { assertNoViolations } from "./lib/axe.mjs";

const openPage = browserForFile();

const TABLE = {
  id: "ventas-1",
  type: "customForm",
  position: { x: 0, y: 0 },
  width: 256,
  height: 208,
  style: { width: 256, height: 208 },
  data: {
    headerTable: "ventas",
    rows: [
      { fieldName: "id", type: "integer" },
      { fieldName: "cantidad", type: "integer" },
      { fieldName: "precio_unitario", type: "decimal" },
      { fieldName: "total", type: "decimal" },
    ],
  },
};

/** The designer page of a new user, with the catalogue loaded and TABLE on the canvas. */
async function designerWithTable() {
  const { userName } = await newTenantUser("formula");
  const opened = await openPage({ reducedMotion: "reduce" });
  const { page } = opened;
  await signInThroughForm(page, userName);
  await page.waitForURL(/\/dashboards$/);
  await page.goto(`${appUrl}/loader/design`);
  await page.waitForFunction(() => {
    const hooks = window.__virelantTestHooks;
    return (
      hooks?.designerAtoms && hooks.store?.get(hooks.designerAtoms.formulaCatalogAtom) !== null
    );
  });
  await page.evaluate((table) => {
    const { store, designerAtoms } = window.__virelantTestHooks;
    store.set(designerAtoms.canvasNodesAtom, [table]);
  }, TABLE);
  return opened;
}

async function openFormula(page, fieldName) {
  await page.evaluate((name) => {
    const { store, designerAtoms } = window.__virelantTestHooks;
    store.set(designerAtoms.formulaEditorTargetAtom, { nodeId: "ventas-1", fieldName: name });
  }, fieldName);
  const dialog = page.getByRole("dialog", { name: "Fórmula de la columna" });
  await dialog.waitFor();
  return dialog;
}

const storedRows = (page) =>
  page.evaluate(() => {
    const { store, designerAtoms } = window.__virelantTestHooks;
    return store.get(designerAtoms.canvasNodesAtom)[0].data.rows;
  });

describe("formula dialog", () => {
  test("completes from the keyboard, checks live and saves the normalised text", async () => {
    const { context, page, errors } = await designerWithTable();
    try {
      const dialog = await openFormula(page, "total");
      await dialog.getByText("ventas.total · decimal").waitFor();
      const area = dialog.getByRole("textbox", { name: "Fórmula" });
      const status = dialog.getByTestId("formula-status");
      await status.getByText("Escribe una fórmula para validarla.").waitFor();
      assert.equal(await dialog.getByRole("button", { name: "Guardar" }).isDisabled(), true);
      // The dialog puts the keyboard in the text area itself.
      assert.equal(await area.evaluate((element) => element === document.activeElement), true);

      await page.keyboard.type("{cant");
      await dialog.getByRole("option", { name: /\{cantidad\}/ }).waitFor();
      await screenshot(page, "formula-column-suggestion");
      await page.keyboard.press("Enter");
      assert.equal(await area.inputValue(), "{cantidad}");
      assert.equal(await area.evaluate((element) => element.selectionStart), "{cantidad}".length);
      await status.getByText("= {cantidad}", { exact: true }).waitFor();

      // A Spanish name and the semicolon separator, as users write them.
      await page.keyboard.press("Control+A");
      await page.keyboard.type("redondear");
      await dialog.getByRole("option", { name: /ROUND · REDONDEAR/ }).waitFor();
      await screenshot(page, "formula-function-suggestion");
      await page.keyboard.press("Tab");
      await page.keyboard.type("{cantidad}*{prec");
      await page.keyboard.press("Enter");
      await page.keyboard.type(";2)");
      assert.equal(await area.inputValue(), "ROUND({cantidad}*{precio_unitario};2)");
      await status.getByText("= ROUND({cantidad}*{precio_unitario}, 2)").waitFor();
      assert.equal(await status.getByText("sin verificar").count(), 0);
      await screenshot(page, "formula-valid");

      await assertNoViolations(page, "the formula dialog", { include: '[role="dialog"]' });

      // Enter with no column being completed saves.
      await page.keyboard.press("Enter");
      await dialog.waitFor({ state: "detached" });
      assert.deepEqual((await storedRows(page))[3], {
        fieldName: "total",
        type: "decimal",
        formula: "ROUND({cantidad}*{precio_unitario}, 2)",
      });
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test("refuses the key column and a cycle, with their messages", async () => {
    const { context, page } = await designerWithTable();
    try {
      await page.evaluate(() => {
        const { store, designerAtoms } = window.__virelantTestHooks;
        const [table] = store.get(designerAtoms.canvasNodesAtom);
        const rows = table.data.rows.map((row) =>
          row.fieldName === "cantidad" ? { ...row, formula: "{total}/{precio_unitario}" } : row,
        );
        store.set(designerAtoms.canvasNodesAtom, [{ ...table, data: { ...table.data, rows } }]);
      });
      const dialog = await openFormula(page, "total");
      await page.keyboard.type("{cantidad}*{precio_unitario}");
      await dialog
        .getByText("las fórmulas forman un ciclo (cantidad -> total -> cantidad)")
        .waitFor();
      assert.equal(await dialog.getByRole("button", { name: "Guardar" }).isDisabled(), true);
      await screenshot(page, "formula-cycle");
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });

      // A column with a formula offers to remove it.
      const computed = await openFormula(page, "cantidad");
      await computed.getByRole("button", { name: "Quitar fórmula" }).waitFor();
      await screenshot(page, "formula-with-remove");
      await page.keyboard.press("Escape");
      await computed.waitFor({ state: "detached" });

      const key = await openFormula(page, "id");
      await page.keyboard.type("{cantidad}");
      await key.getByText("la clave primaria se numera sola, no puede tener fórmula").waitFor();
      assert.equal(await key.getByRole("button", { name: "Guardar" }).isDisabled(), true);
      assert.equal((await storedRows(page))[0].formula, undefined);
    } finally {
      await context.close();
    }
  });
});
