// The Excel template dialog in the real program: the folder is chosen through the host's
// folder dialog, "Generar Excel" requests the template, and the workbook lands in that
// folder with a notice naming it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, readFileSync } from "node:fs";
import { screenshot } from "./lib/app.mjs";
import { programSetup } from "./lib/programSetup.mjs";
import { syncedSchema } from "./lib/schemas.mjs";

const setup = programSetup(
  { args: ["--job-delay-ms", "100"] },
  { testHooks: true },
);

/**
 * Clicks the button whose text (or accessible name) is `name`, inside `scope` when given
 * (a CSS selector); waits for it to exist and be enabled.
 */
async function clickButton(session, name, scope = "body") {
  await session.waitFor(`
    const root = document.querySelector(${JSON.stringify(scope)});
    const button = root && [...root.querySelectorAll("button, a")].find((b) =>
      (b.getAttribute("aria-label") ?? b.textContent).trim() === ${JSON.stringify(name)} && !b.disabled);
    if (!button) return false;
    button.click();
    return true;`);
}

const dialogShows = (text) =>
  `return document.querySelector('[role="dialog"]')?.textContent.includes(${JSON.stringify(text)}) ?? false;`;

test("the Excel dialog downloads the template into the folder chosen in the host's dialog", async () => {
  await setup.signedIn("@ana", async (s) => {
    const folder = setup.path("plantillas");
    mkdirSync(folder);
    await syncedSchema(s, "Pedidos Excel");

    await clickButton(s, "Cargar");
    await clickButton(s, "Diseñar mi archivo");
    await clickButton(s, "Pedidos Excel");
    await clickButton(s, "Generar Excel");
    await s.waitFor(dialogShows("Pedidos Excel.xlsx"));
    await s.waitFor(dialogShows("Ninguna carpeta seleccionada"));
    assert.equal(
      (await s.run(dialogShows("solo funciona en la app de escritorio"))).value,
      false,
    );

    await s.run(
      `await window.webshell.call("webshell.automation.setFolderChoice", arguments[0]); return null;`,
      folder,
    );
    await clickButton(s, "Elegir ruta", '[role="dialog"]');
    await s.waitFor(dialogShows(folder));
    assert.equal(
      (
        await s.run(
          `return localStorage.getItem("sarnova.excelTemplate.lastDirectory");`,
        )
      ).value,
      folder,
    );
    await screenshot(s, "excel-dialog-host");

    await clickButton(s, "Generar Excel", '[role="dialog"]');
    await s.waitFor(
      `return document.querySelector('[role="dialog"]') === null;`,
    );
    const notice = await s.waitFor(
      `return window.__virelantTestHooks.noticesShown.find((n) => n.title === "Plantilla descargada") ?? false;`,
      { timeoutMs: 30_000 },
    );
    assert.ok(notice.description.startsWith(folder), notice.description);
    assert.ok(notice.description.endsWith(".xlsx"), notice.description);
    assert.ok(existsSync(notice.description), notice.description);
    assert.deepEqual(readdirSync(folder).length, 1);
    // An .xlsx is a zip: it starts with the local file header "PK\x03\x04".
    assert.deepEqual(
      [...readFileSync(notice.description).subarray(0, 4)],
      [0x50, 0x4b, 3, 4],
    );
    await s.waitFor(
      `return [...document.querySelectorAll("[data-sileo-title]")].some((t) => t.textContent.includes("Plantilla descargada"));`,
    );
    await screenshot(s, "excel-dialog-host-downloaded");
  });
});
