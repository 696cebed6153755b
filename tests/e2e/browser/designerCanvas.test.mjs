// The schema designer's canvas in a plain browser: tables placed with the pointer, columns
// added in the box (a duplicate refused), relations drawn between handles and removed with
// the keyboard and brought back with undo, the autosave that keeps it all across a reload, and axe on the editor.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { apiSignIn, createUser, newTenantUser } from "./lib/standInApi.mjs";
import {
  connectBoxes,
  dragConnection,
  createSchema,
  designerPage,
  relations,
  rowNames,
  steadyBox,
  storedSchema,
  tables,
} from "./lib/designer.mjs";
import {
  appUrl,
  browserForFile,
  screenshot,
  signInThroughForm,
  standInUrl,
} from "./lib/harness.mjs";
import { assertNoViolations } from "./lib/axe.mjs";

const openPage = browserForFile();

describe("designer canvas", () => {
  test("tables, columns and relations are edited on the canvas and kept by the autosave", async () => {
    const { userName, password } = await createUser("lienzo");
    const { context, page, errors } = await openPage({ reducedMotion: "reduce" });
    const name = "Lienzo de pedidos";
    try {
      await signInThroughForm(page, userName, password);
      await page.getByRole("navigation", { name: "Secciones" }).waitFor();
      await designerPage(page);
      await createSchema(page, name);

      // Two tables, placed where the pane is clicked with "Agregar hoja": Shift keeps the
      // tool for the next one, a plain click goes back to the pointer.
      const addSheet = page.getByRole("button", { name: "Agregar hoja" });
      const pointer = page.getByRole("button", { name: "Seleccionar" });
      await addSheet.click();
      assert.equal(await addSheet.getAttribute("aria-pressed"), "true");
      const pane = page.locator(".react-flow__pane");
      await pane.click({ position: { x: 120, y: 140 }, modifiers: ["Shift"] });
      await tables(page).nth(0).waitFor();
      assert.equal(await addSheet.getAttribute("aria-pressed"), "true", "Shift keeps the tool");
      await pane.click({ position: { x: 520, y: 300 } });
      await tables(page).nth(1).waitFor();
      assert.equal(await pointer.getAttribute("aria-pressed"), "true", "back to the pointer");
      await pane.click({ position: { x: 300, y: 520 } });
      assert.equal(await tables(page).count(), 2, "a click with the pointer places nothing");
      const [first, second] = [tables(page).nth(0), tables(page).nth(1)];
      const firstBox = await steadyBox(page, first);
      const secondBox = await steadyBox(page, second);
      // An empty schema is not fitted to its first table: the box stands where it was placed.
      const paneBox = await pane.boundingBox();
      assert.ok(Math.abs(firstBox.x - (paneBox.x + 120)) <= 2, `first table at x ${firstBox.x}`);
      assert.ok(Math.abs(firstBox.y - (paneBox.y + 140)) <= 2, `first table at y ${firstBox.y}`);
      assert.ok(
        secondBox.x > firstBox.x + firstBox.width,
        "the second table is right of the first",
      );
      assert.ok(secondBox.y > firstBox.y, "the second table is below the first");
      assert.deepEqual(await rowNames(first), ["nombre", "metodo"]);

      // Escape outside any field goes back to the pointer.
      await addSheet.click();
      await page.keyboard.press("Escape");
      assert.equal(await pointer.getAttribute("aria-pressed"), "true");

      // A new column, then a duplicate of an existing one in another case.
      await first.getByRole("button", { name: "Agregar columna a Mi Servicio" }).click();
      const nameField = first.getByPlaceholder("Nombre");
      assert.ok(await nameField.evaluate((el) => el === document.activeElement));
      await nameField.fill("precio");
      await first.getByLabel("Tipo de la columna").selectOption("decimal");
      await nameField.press("Enter");
      await first.getByText("precio").waitFor();
      assert.deepEqual(await rowNames(first), ["nombre", "metodo", "precio"]);

      await first.getByRole("button", { name: "Agregar columna a Mi Servicio" }).click();
      await first.getByPlaceholder("Nombre").fill("Nombre");
      await first.getByPlaceholder("Nombre").press("Enter");
      await page.getByText("Ya existe una fila con ese nombre en esta tabla").waitFor();
      assert.deepEqual(await rowNames(first), ["nombre", "metodo", "precio"]);
      await screenshot(page, "designer-canvas-columns");

      // A relation drawn between the two, then removed with the keyboard.
      await connectBoxes(page, first, second);
      await relations(page).first().waitFor({ state: "attached" });
      assert.equal(await relations(page).count(), 1);
      await dragConnection(page, first, second);
      assert.equal(await relations(page).count(), 1, "the same relation is drawn once");
      await screenshot(page, "designer-canvas-relation");
      await relations(page).first().focus();
      await page.keyboard.press("Enter");
      await page.keyboard.press("Delete");
      await relations(page).first().waitFor({ state: "detached" });
      assert.equal(await tables(page).count(), 2, "removing a relation keeps both tables");

      // Removing a table takes its relations with it.
      await connectBoxes(page, first, second);
      await relations(page).first().waitFor({ state: "attached" });
      await second.locator("span", { hasText: "Mi Servicio" }).click();
      await page.keyboard.press("Backspace");
      await page.waitForFunction(() => document.querySelectorAll(".react-flow__node").length === 1);
      assert.equal(await relations(page).count(), 0);

      // Ctrl+Z brings the table back with its relation; Ctrl+Shift+Z and Ctrl+Y redo.
      const shown = (count) =>
        page.waitForFunction(
          (n) => document.querySelectorAll(".react-flow__node").length === n,
          count,
        );
      await page.keyboard.press("Control+z");
      await shown(2);
      await relations(page).first().waitFor({ state: "attached" });
      await page.keyboard.press("Control+Shift+z");
      await shown(1);
      await page.keyboard.press("Control+z");
      await shown(2);
      await page.keyboard.press("Control+y");
      await shown(1);
      assert.equal(await relations(page).count(), 0);

      // The autosave keeps what the canvas shows once the edits stop.
      let record = null;
      for (let i = 0; i < 50; i += 1) {
        record = await storedSchema(page, name);
        if (record?.nodes.length === 1 && record.nodes[0].data.rows.length === 3) break;
        await page.waitForTimeout(200);
      }
      assert.deepEqual(
        record?.nodes.map((node) => node.data.rows.map((row) => [row.fieldName, row.type])),
        [
          [
            ["nombre", "string"],
            ["metodo", "string"],
            ["precio", "decimal"],
          ],
        ],
      );
      assert.deepEqual(record.edges, []);

      // One load only: each load revalidates the session, and two at once would race.
      await page.reload();
      await page.getByRole("heading", { name: "Mis schemas" }).waitFor();
      await page.getByRole("button", { name, exact: true }).click();
      await page.getByRole("heading", { name, exact: true }).waitFor();
      await tables(page).first().waitFor();
      assert.equal(await tables(page).count(), 1);
      assert.deepEqual(await rowNames(tables(page).first()), ["nombre", "metodo", "precio"]);

      // " Volver" saves and shows the list again.
      await page.getByRole("button", { name: "Volver" }).click();
      await page.getByRole("heading", { name: "Mis schemas" }).waitFor();
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test("tables and columns are renamed in place, columns removed, and twin names block the cloud", async () => {
    const { userName, password } = await createUser("nombres");
    const { context, page, errors } = await openPage({ reducedMotion: "reduce" });
    const name = "Nombres a mano";
    try {
      await signInThroughForm(page, userName, password);
      await page.getByRole("navigation", { name: "Secciones" }).waitFor();
      await designerPage(page);
      await createSchema(page, name);
      await page.getByRole("button", { name: "Agregar hoja" }).click();
      const pane = page.locator(".react-flow__pane");
      await pane.click({ position: { x: 120, y: 140 }, modifiers: ["Shift"] });
      await pane.click({ position: { x: 520, y: 140 } });
      const [first, second] = [tables(page).nth(0), tables(page).nth(1)];
      await second.waitFor();

      const rename = async (box, shown, label, typed) => {
        await box.getByText(shown, { exact: true }).dblclick();
        const field = box.getByRole("textbox", { name: label });
        await field.fill(typed);
        await field.press("Enter");
        await field.waitFor({ state: "detached" });
      };
      const heading = (box) => box.locator("span.font-semibold").textContent();
      await rename(first, "Mi Servicio", "Nombre de la tabla", "clientes");
      assert.equal(await heading(first), "clientes");
      await rename(second, "Mi Servicio", "Nombre de la tabla", "users");
      await page.getByText('"users" es un nombre reservado').waitFor();
      assert.equal(await heading(second), "Mi Servicio");
      await rename(second, "Mi Servicio", "Nombre de la tabla", "Clientes");

      await rename(first, "metodo", "Nombre de la columna", "Nombre");
      await page.getByText("Ya existe una fila con ese nombre en esta tabla").waitFor();
      await rename(first, "metodo", "Nombre de la columna", "correo");
      assert.deepEqual(await rowNames(first), ["nombre", "correo"]);
      await first.getByRole("button", { name: "Quitar la columna nombre" }).click();
      assert.deepEqual(await rowNames(first), ["correo"]);
      await page.keyboard.press("Control+z");
      await first.getByText("nombre", { exact: true }).waitFor();
      assert.deepEqual(await rowNames(first), ["nombre", "correo"]);
      await screenshot(page, "designer-canvas-renamed");

      // Two tables called "clientes": the card says why it can be neither saved nor generated.
      await page.getByRole("button", { name: "Volver" }).click();
      await page.getByRole("heading", { name: "Mis schemas" }).waitFor();
      const card = page.getByRole("listitem").filter({ hasText: name });
      await card.locator("p", { hasText: 'Hay dos tablas llamadas "clientes"' }).waitFor();
      assert.equal(
        await card.getByRole("button", { name: "Guardar en la nube" }).isDisabled(),
        true,
      );
      await screenshot(page, "designer-card-twin-tables");

      await page.getByRole("button", { name, exact: true }).click();
      await rename(tables(page).nth(1), "Clientes", "Nombre de la tabla", "pedidos");
      // A relation whose foreign key is missing says so on its arrow until the column exists.
      const problem = page.getByText("Falta clientes_id en pedidos");
      await connectBoxes(page, tables(page).nth(1), tables(page).nth(0));
      await problem.waitFor();
      await screenshot(page, "designer-canvas-relation-without-column");
      await rename(tables(page).nth(1), "nombre", "Nombre de la columna", "cliente_id");
      await problem.waitFor({ state: "detached" });
      await page.getByRole("button", { name: "Volver" }).click();
      await card.getByRole("button", { name: "Guardar en la nube" }).waitFor();
      assert.equal(
        await card.getByRole("button", { name: "Guardar en la nube" }).isEnabled(),
        true,
      );
      assert.equal(await card.locator("p", { hasText: "Hay dos tablas llamadas" }).count(), 0);
      const record = await storedSchema(page, name);
      assert.deepEqual(
        record.nodes.map((node) => [node.data.headerTable, node.data.rows.map((r) => r.fieldName)]),
        [
          ["clientes", ["nombre", "correo"]],
          ["pedidos", ["cliente_id", "metodo"]],
        ],
      );
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test("a box built from a definition shows every column, and fitting it cuts no name", async () => {
    const { userName } = await newTenantUser("cajas");
    const columns = [
      { name: "id", type: "integer" },
      ...Array.from({ length: 9 }, (_, i) => ({ name: `columna_${i + 1}`, type: "string" })),
      { name: "descuento_aplicado_al_total_de_la_venta", type: "decimal" },
    ];
    // Saved from another machine without a layout: this one lays the definition out itself.
    const { token } = await apiSignIn(userName);
    const saved = await fetch(`${standInUrl}/dataloader/schemas`, {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
      body: JSON.stringify({
        name: "Columnas",
        definition: { tables: [{ name: "ventas", columns }], relations: [] },
        layout: { nodes: [], edges: [] },
      }),
    });
    assert.equal(saved.status, 201);
    const { context, page, errors } = await openPage({ reducedMotion: "reduce" });
    try {
      await signInThroughForm(page, userName);
      await page.waitForURL(`${appUrl}/dashboards`);
      await designerPage(page);
      // Bringing it to this machine opens it.
      await page.getByRole("button", { name: "Abrir en este equipo" }).click();
      await page.getByRole("heading", { name: "Columnas", exact: true }).waitFor();
      const box = tables(page).first();
      await box.waitFor();
      assert.deepEqual(
        await rowNames(box),
        columns.map((column) => column.name),
      );
      const shown = () =>
        box.evaluate((node) => {
          const frame = node.getBoundingClientRect();
          const names = [...node.querySelectorAll("li > span:first-child")];
          return {
            lastLine: names.at(-1).getBoundingClientRect().bottom <= frame.bottom + 0.5,
            cut: names
              .filter((name) => name.scrollWidth > name.clientWidth)
              .map((n) => n.textContent),
          };
        });
      assert.equal((await shown()).lastLine, true, "the last column is inside the box");
      assert.deepEqual((await shown()).cut, ["descuento_aplicado_al_total_de_la_venta"]);
      await screenshot(page, "designer-canvas-definition-box");

      // A double click on the box's edge fits it to its content: the long name shows whole.
      await box.locator("span", { hasText: "ventas" }).first().click();
      // On the bottom edge: the connection handles sit over the middle of the side edges.
      const edge = box.locator(".react-flow__resize-control.line.bottom");
      const line = await edge.boundingBox();
      await page.mouse.dblclick(line.x + 24, line.y + line.height / 2);
      await page.waitForFunction(
        () =>
          [...document.querySelectorAll(".react-flow__node li > span:first-child")].every(
            (name) => name.scrollWidth <= name.clientWidth,
          ),
        null,
        { timeout: 5000 },
      );
      assert.deepEqual((await shown()).cut, []);
      await screenshot(page, "designer-canvas-definition-box-fitted");
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test("the editor passes axe with tables, a relation, a column being added and the line picker", async () => {
    const { userName, password } = await createUser("lienzo-axe");
    const { context, page } = await openPage({ reducedMotion: "reduce" });
    try {
      await signInThroughForm(page, userName, password);
      await page.getByRole("navigation", { name: "Secciones" }).waitFor();
      await designerPage(page);
      await createSchema(page, "Accesible");
      await assertNoViolations(page, "the empty editor");

      await page.getByRole("button", { name: "Agregar hoja" }).click();
      const pane = page.locator(".react-flow__pane");
      await pane.click({ position: { x: 120, y: 160 }, modifiers: ["Shift"] });
      await pane.click({ position: { x: 480, y: 160 } });
      await connectBoxes(page, tables(page).nth(0), tables(page).nth(1));
      await relations(page).first().waitFor({ state: "attached" });
      await tables(page).nth(0).locator("span", { hasText: "Mi Servicio" }).click();
      await assertNoViolations(page, "the editor with two tables and a relation");

      await tables(page)
        .nth(1)
        .getByRole("button", { name: "Agregar columna a Mi Servicio" })
        .click();
      await assertNoViolations(page, "a table with its add-column row");
      await page.keyboard.press("Escape");

      await page.getByRole("button", { name: "Conectar" }).click();
      await page.getByText("Trazo").waitFor();
      await assertNoViolations(page, "the line picker");
      await screenshot(page, "designer-canvas-line-picker");
      await page.getByRole("button", { name: "Punteada" }).click();
      await page.getByText("Trazo").waitFor({ state: "detached" });
    } finally {
      await context.close();
    }
  });
});
