// Data loading in the real program: the page PUTs the workbook to the stand-in's object store,
// and the job's outcome arrives through the host's event stream, with no status polling
// while the stream is up. A job that waits for a review is one click away from the bell.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { repoRoot } from "./lib/webdriver.mjs";
import { screenshot } from "./lib/app.mjs";
import { programSetup } from "./lib/programSetup.mjs";

const fixtures = join(repoRoot, "tests/e2e/fixtures");
// The stand-in logs every request, so a test can tell which ones the program made.
const setup = programSetup({ requestLog: true });
const control = (...args) => setup.standIn.control(...args);

/** A user of a tenant of its own, so each test starts with no data loaded. */
async function newTenantUser(userName) {
  await control("POST", "/tenants", {
    users: [{ userName, role: "ADMIN" }],
  });
  return userName;
}

/**
 * Picks a fixture in the drop zone as the file picker would: the bytes travel as base64 and
 * become a File in the page's input, which then announces the change.
 */
async function pickFixture(session, name) {
  const bytes = readFileSync(join(fixtures, name)).toString("base64");
  await session.run(
    `const [name, base64] = arguments;
     const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
     const transfer = new DataTransfer();
     transfer.items.add(new File([bytes], name, { type: "" }));
     const input = document.querySelector('[data-testid="file-input"]');
     input.files = transfer.files;
     input.dispatchEvent(new Event("change", { bubbles: true }));
     return null;`,
    name,
    bytes,
  );
}

const toastShown = (title) =>
  `return [...document.querySelectorAll("[data-sileo-title]")].some((t) => t.textContent === ${JSON.stringify(title)});`;

async function openLoader(session) {
  await session.click('nav[aria-label="Secciones"] a[href="/loader"]');
  await session.waitFor(`return location.pathname === "/loader/load-file";`);
}

test("an upload's outcome arrives by the event stream, with no status polling", async () => {
  const user = await newTenantUser("@carga-host");
  await setup.signedIn(user, async (s) => {
    await openLoader(s);
    await pickFixture(s, "Ventas_2024-03.xlsx");
    await s.click('button[type="submit"]');
    await s.waitFor(
      `return document.body.textContent.includes("Documento subido correctamente");`,
      {
        timeoutMs: 20_000,
      },
    );
    await s.waitFor(toastShown("Carga de datos completada"), {
      timeoutMs: 20_000,
    });
    await screenshot(s, "host-loader-completed");

    const { entities } = await control(
      "GET",
      `/datasets?userName=${encodeURIComponent(user)}&limit=0`,
    );
    assert.deepEqual(
      entities.map((e) => [e.name, e.rowCount]),
      [["Ventas", 8]],
    );
    // The object went straight from the page to the store, and nobody asked for the job.
    const log = setup.standIn.log();
    assert.match(log, /PUT \/objects\/\S+ 200/);
    assert.doesNotMatch(log, /\/docengine\/uploads\/[^ ]+\/status/);
  });
});

test("the bell's row of a job waiting for review opens the upload page", async () => {
  const user = await newTenantUser("@revision-host");
  await control("POST", "/notifications", {
    userName: user,
    type: "ingestion",
    status: "NEEDS_REVIEW",
    title: "Ventas_2024-04.xlsx necesita revisión",
    message: "Falta la columna Precio.",
    resourceId: "job-review-1",
    publish: false,
  });
  await setup.signedIn(user, async (s) => {
    await s.click('button[aria-label^="Notificaciones"]');
    await s.waitFor(
      `return document.querySelectorAll('[role="dialog"] li').length === 1;`,
    );
    await s.click('[role="dialog"] li button');
    await s.waitFor(`return location.pathname === "/loader/load-file";`);
    await s.waitFor(
      `return document.querySelector('[role="dialog"]') === null;`,
    );
  });
});
