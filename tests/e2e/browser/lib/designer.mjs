// Gestures and reads shared by the designer's browser tests.
import assert from "node:assert/strict";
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

const nextFrame = (page) =>
  page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));

const sameBox = (a, b) =>
  a !== null &&
  b !== null &&
  a.x === b.x &&
  a.y === b.y &&
  a.width === b.width &&
  a.height === b.height;

/**
 * The element's box once it has stopped moving: shown (the graph editor hides boxes until
 * it has measured them, then fits the view to them) and the same box read over a few
 * frames in a row. A gesture aimed at a box still on its way lands beside it.
 */
export async function steadyBox(page, locator, frames = 4) {
  let last = null;
  let same = 0;
  for (let i = 0; i < 600; i += 1) {
    const box = (await locator.isVisible()) ? await locator.boundingBox() : null;
    same = sameBox(box, last) ? same + 1 : 0;
    if (same >= frames) return box;
    last = box;
    await nextFrame(page);
  }
  assert.fail("the element did not stop moving");
}

/**
 * Drags a box by its `grip` (a part of it that is not a control) by (dx, dy) on the
 * screen, and tries once more if the box did not move (the view moved under the pointer).
 */
export async function dragBy(page, box, grip, dx, dy) {
  const where = () => box.evaluate((element) => element.style.transform);
  const before = await where();
  for (let attempt = 1; ; attempt += 1) {
    const at = await steadyBox(page, grip);
    await page.mouse.move(at.x + at.width / 2, at.y + at.height / 2);
    await page.mouse.down();
    await page.mouse.move(at.x + at.width / 2 + dx, at.y + at.height / 2 + dy, { steps: 10 });
    await page.mouse.up();
    if ((await where()) !== before) return;
    if (attempt === 2) assert.fail("the box did not move after two drags");
  }
}

/**
 * Drags a connection from one box's right handle to another box's left handle, each aimed
 * at once the canvas stands still.
 */
export async function dragConnection(page, from, to) {
  const start = await steadyBox(page, from.locator(".react-flow__handle.source"));
  const end = await steadyBox(page, to.locator(".react-flow__handle.target"));
  await page.mouse.move(start.x + start.width / 2, start.y + start.height / 2);
  await page.mouse.down();
  await page.mouse.move(end.x + end.width / 2, end.y + end.height / 2, { steps: 12 });
  await page.mouse.up();
}

/**
 * Connects two boxes and waits for the new relation to be drawn. A drag the canvas did not
 * take (it moved under the pointer all the same) is tried once more before failing.
 */
export async function connectBoxes(page, from, to) {
  const before = await relations(page).count();
  for (let attempt = 1; ; attempt += 1) {
    await dragConnection(page, from, to);
    try {
      await page.waitForFunction(
        (count) => document.querySelectorAll(".react-flow__edge").length > count,
        before,
        { timeout: 5_000 },
      );
      return;
    } catch (error) {
      if (attempt === 2) throw new Error(`no relation was drawn after two drags: ${error}`);
    }
  }
}

/** The stored record of the schema, read through the page's own use cases. */
export async function storedSchema(page, name) {
  return page.evaluate(async (wanted) => {
    const { registry } = window.__virelantTestHooks;
    const records = await registry.loadSchemasExecutor.execute();
    return records.find((record) => record.name === wanted) ?? null;
  }, name);
}
