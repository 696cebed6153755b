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
  // "Subir archivo" is enabled once the form has taken the file; a click before does nothing.
  await session.waitFor(
    `return document.querySelector('button[type="submit"]')?.disabled === false;`,
  );
}

const toastShown = (title) =>
  `return [...document.querySelectorAll("[data-sileo-title]")].some((t) => t.textContent === ${JSON.stringify(title)});`;

/** The fixture's eight rows are loaded for `user`, under its sheet's name. */
async function expectSalesLoaded(user) {
  const { entities } = await control(
    "GET",
    `/datasets?userName=${encodeURIComponent(user)}&limit=0`,
  );
  assert.deepEqual(
    entities.map((e) => [e.name, e.rowCount]),
    [["Ventas", 8]],
  );
}

async function openLoader(session) {
  await session.click('nav[aria-label="Secciones"] a[href="/loader"]');
  await session.waitFor(`return location.pathname === "/loader/load-file";`);
  // The page is loaded on demand: its form may come a moment after the address.
  await session.waitFor(
    `return document.querySelector('[data-testid="file-input"]') !== null;`,
  );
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

    await expectSalesLoaded(user);
    // The object went straight from the page to the store, and nobody asked for the job.
    const log = setup.standIn.log();
    assert.match(log, /PUT \/objects\/\S+ 200/);
    assert.doesNotMatch(log, /\/docengine\/uploads\/[^ ]+\/status/);
  });
});

test("a workbook chosen in the native chooser is sent by the host from the disk", async () => {
  const user = await newTenantUser("@carga-nativa");
  await setup.signedIn(user, async (s) => {
    await openLoader(s);
    // Only files the user chose may be sent: an id the host never gave out is refused.
    const refused = await s.run(
      `return window.webshell.call("virelant.UploadService.UploadFile",
         { id: "file-999", url: "http://127.0.0.1:1/x", headers: {} })
         .then(() => "sent", (e) => e.message);`,
    );
    assert.equal(refused.value, 'upload: unknown file "file-999"');

    await s.run(
      `window.__progress = [];
       window.webshell.on("upload:progress", (p) => window.__progress.push(p));
       return window.webshell.call("webshell.automation.setFileChoice", arguments[0]);`,
      join(fixtures, "Ventas_2024-03.xlsx"),
    );
    await s.click('[data-testid="drop-zone"] button[type="button"]');
    await s.waitFor(
      `return document.body.textContent.includes("Ventas_2024-03.xlsx");`,
    );
    await s.click('button[type="submit"]');
    await s.waitFor(
      `return document.body.textContent.includes("Documento subido correctamente");`,
      { timeoutMs: 20_000 },
    );
    await s.waitFor(toastShown("Carga de datos completada"), {
      timeoutMs: 20_000,
    });

    await expectSalesLoaded(user);
    assert.match(setup.standIn.log(), /PUT \/objects\/\S+ 200/);
    // The host told the page how far it got, ending with the whole file.
    const size = readFileSync(join(fixtures, "Ventas_2024-03.xlsx")).length;
    const progress = (await s.run(`return window.__progress;`)).value;
    assert.ok(progress.length > 0);
    assert.deepEqual(progress.at(-1), {
      id: progress[0].id,
      sent: size,
      total: size,
    });
    const sent = progress.map((p) => p.sent);
    assert.deepEqual(
      sent,
      [...sent].sort((a, b) => a - b),
    );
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
