// Excel templates in the real program: a template requested for a synced schema is
// downloaded by the host into the chosen folder, whether it arrives by the live event, by
// the screen's polling while events are lost, or at the next sign-in after the program was
// closed before it was ready. The screens come later, so the page's own use cases are
// driven through the test build's hooks.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readdirSync, readFileSync } from "node:fs";
import { openProgram, signIn } from "./lib/app.mjs";
import { programSetup } from "./lib/programSetup.mjs";
import { syncedSchema } from "./lib/schemas.mjs";

const setup = programSetup(
  { args: ["--job-delay-ms", "100"] },
  { testHooks: true },
);
const control = (...args) => setup.standIn.control(...args);

/** Requests the template the way the Excel dialog does; does not wait for the outcome. */
async function requestTemplate(session, schemaId, directory) {
  await session.run(`
    const { registry } = window.__virelantTestHooks;
    window.__generation = registry.generateExcelTemplateExecutor.execute(
      ${schemaId}, ${JSON.stringify(directory)});
    return null;`);
}

/** Waits until the page's local record of a template for `schemaId` is downloaded. */
async function downloadedRecord(session, schemaId, timeoutMs) {
  await session.waitFor(
    `const { registry } = window.__virelantTestHooks;
     const done = await registry.templatesBucket.listByStatus("downloaded");
     return done.some((record) => record.schemaId === ${schemaId});`,
    { timeoutMs },
  );
  return (
    await session.run(`
      const done = await window.__virelantTestHooks.registry.templatesBucket.listByStatus("downloaded");
      return done.find((record) => record.schemaId === ${schemaId});`)
  ).value;
}

function assertWorkbookIn(directory, record) {
  assert.ok(record.filePath.startsWith(directory), record.filePath);
  const files = readdirSync(directory);
  assert.equal(files.length, 1, files.join(", "));
  // An .xlsx is a zip: it starts with the local file header "PK\x03\x04".
  assert.deepEqual(
    [...readFileSync(record.filePath).subarray(0, 4)],
    [0x50, 0x4b, 3, 4],
  );
}

test("a template announced by the live event is downloaded into the chosen folder", async () => {
  await setup.signedIn("@ana", async (s) => {
    const directory = setup.path("live-folder");
    mkdirSync(directory);
    const schemaId = await syncedSchema(s, "Ventas en vivo");
    await requestTemplate(s, schemaId, directory);
    // Well before the first poll (15 s after the request): only the event can bring it.
    const record = await downloadedRecord(s, schemaId, 10_000);
    assertWorkbookIn(directory, record);
    const shown = (
      await s.run(`return window.__virelantTestHooks.noticesShown;`)
    ).value;
    assert.ok(
      shown.some(
        (n) =>
          n.title === "Plantilla descargada" &&
          n.description === record.filePath,
      ),
      JSON.stringify(shown),
    );
  });
});

test("with the events lost, the template is completed by polling", async () => {
  await setup.signedIn("@ana", async (s) => {
    const directory = setup.path("polled-folder");
    mkdirSync(directory);
    const schemaId = await syncedSchema(s, "Ventas sin eventos");
    await control("POST", "/sse/silence", { silent: true });
    try {
      await requestTemplate(s, schemaId, directory);
      const record = await downloadedRecord(s, schemaId, 40_000);
      assertWorkbookIn(directory, record);
    } finally {
      await control("POST", "/sse/silence", { silent: false });
    }
  });
});

test("a template still running when the program closed is downloaded at the next sign-in", async () => {
  const home = setup.path("resume-home");
  const directory = setup.path("resume-folder");
  mkdirSync(directory);
  await control("POST", "/templates", { holdMs: 60_000 });
  const first = await openProgram(setup.assets, home);
  let schemaId;
  try {
    await signIn(first.session, "@luis");
    schemaId = await syncedSchema(first.session, "Ventas pendientes");
    await requestTemplate(first.session, schemaId, directory);
    await first.session.waitFor(
      `const pending = await window.__virelantTestHooks.registry.templatesBucket.listByStatus("processing");
       return pending.length === 1;`,
    );
    await first.session.quitAndLetStorageSettle();
  } finally {
    await first.close();
  }
  await control("POST", "/templates", { release: true });

  const second = await openProgram(setup.assets, home);
  try {
    const record = await downloadedRecord(second.session, schemaId, 20_000);
    assertWorkbookIn(directory, record);
  } finally {
    await second.close();
  }
});
