// Gestures and reads shared by the designer's browser tests.
import { appUrl } from "./harness.mjs";

export async function designerPage(page) {
  await page.goto(`${appUrl}/loader/design`);
  await page.getByRole("heading", { name: "Mis schemas" }).waitFor();
}

/** Creates a schema through the list's dialog and waits for its editor. */
export async function createSchema(page, name) {
  await page.getByRole("button", { name: "Crear schema" }).click();
  await page.getByText("Nuevo schema").waitFor();
  await page.getByPlaceholder("Mi proyecto").fill(name);
  await page.getByRole("button", { name: "Aceptar" }).click();
  await page.getByRole("heading", { name, exact: true }).waitFor();
}

export const tables = (page) => page.locator(".react-flow__node");
export const relations = (page) => page.locator(".react-flow__edge");
export const rowNames = (table) => table.locator("li > span:first-child").allTextContents();

/** Drags a connection from one box's right handle to another box's left handle. */
export async function connectBoxes(page, from, to) {
  const start = await from.locator(".react-flow__handle.source").boundingBox();
  const end = await to.locator(".react-flow__handle.target").boundingBox();
  await page.mouse.move(start.x + start.width / 2, start.y + start.height / 2);
  await page.mouse.down();
  await page.mouse.move(end.x + end.width / 2, end.y + end.height / 2, { steps: 12 });
  await page.mouse.up();
}

/** The stored record of the schema, read through the page's own use cases. */
export async function storedSchema(page, name) {
  return page.evaluate(async (wanted) => {
    const { registry } = window.__virelantTestHooks;
    const records = await registry.loadSchemasExecutor.execute();
    return records.find((record) => record.name === wanted) ?? null;
  }, name);
}
