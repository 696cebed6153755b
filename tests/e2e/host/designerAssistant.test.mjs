// The designer's assistant in the real program: the explanation streams into the panel over
// the live connection, and once the proposal is complete it is kept with the schema as the
// answer to the user's request.
import { test } from "node:test";
import assert from "node:assert/strict";
import { screenshot } from "./lib/app.mjs";
import { programSetup } from "./lib/programSetup.mjs";

const setup = programSetup(
  { args: ["--job-delay-ms", "400"] },
  { testHooks: true },
);

async function clickButton(session, name, scope = "body") {
  await session.waitFor(`
    const root = document.querySelector(${JSON.stringify(scope)});
    const button = root && [...root.querySelectorAll("button, a")].find((b) =>
      (b.getAttribute("aria-label") ?? b.textContent).trim() === ${JSON.stringify(name)} && !b.disabled);
    if (!button) return false;
    button.click();
    return true;`);
}

test("a streamed explanation becomes the recorded answer to the request", async () => {
  await setup.signedIn("@ana", async (s) => {
    const created = await s.run(`
      const { registry } = window.__virelantTestHooks;
      return registry.nodesBucket.saveSchema({
        name: "Tienda en vivo", nodes: [], edges: [], cloudStatus: "draft", aiReplies: [],
      });`);
    const schemaId = created.value;
    await clickButton(s, "Cargar");
    await clickButton(s, "Diseñar mi archivo");
    await clickButton(s, "Tienda en vivo");
    await clickButton(s, "IA");

    const panel = '[data-testid="assistant-panel"]';
    const request =
      "Quiero registrar las ventas de mis productos a mis clientes";
    await s.type(`${panel} input`, request);
    await clickButton(s, "Enviar", panel);
    await s.waitFor(
      `return document.querySelector('${panel}').textContent.includes("Esquema propuesto listo para revisar.");`,
      { timeoutMs: 30_000 },
    );
    await screenshot(s, "assistant-host-proposal");

    const stored = await s.waitFor(
      `const record = await window.__virelantTestHooks.registry.nodesBucket.getSchema(${schemaId});
       const last = record?.aiReplies.at(-1);
       return last?.systemReply ? record.aiReplies : false;`,
    );
    assert.equal(stored.length, 1, JSON.stringify(stored));
    assert.equal(stored[0].userReply, request);
    // The answer shown is the recorded one, line breaks and all.
    const bubbles = (
      await s.run(
        `return [...document.querySelectorAll('${panel} [role="log"] p')].map((p) => p.textContent);`,
      )
    ).value;
    assert.deepEqual(bubbles, [request, stored[0].systemReply]);
    assert.ok(stored[0].systemReply.includes("\n"), stored[0].systemReply);
  });
});
