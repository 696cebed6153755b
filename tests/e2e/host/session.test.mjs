// Signing in inside the real program goes through the host's HttpRequest,
// and the stored session brings the user back signed in after a restart.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { Driver, tempDir, sleep } from "./lib/webdriver.mjs";
import { startDevserver } from "./lib/devserver.mjs";
import { buildInterfaceFor, automationArgs } from "./lib/interface.mjs";

const work = tempDir();
let driver;
let backend;
let assets;

before(async () => {
  backend = await startDevserver();
  assets = await buildInterfaceFor(backend.base, join(work.path, "dist"));
  driver = await Driver.start({
    env: { XDG_DATA_HOME: join(work.path, "home") },
  });
});

after(() => {
  driver?.stop();
  backend?.stop();
  work.remove();
});

test("a user signs in through the host and is still signed in after a restart", async () => {
  const first = await driver.open({ args: automationArgs(assets) });
  try {
    await first.type('input[autocomplete="username"]', "@ana");
    await first.type('input[autocomplete="current-password"]', "virelant-demo");
    await first.click('button[type="submit"]');
    await first.waitFor(`return location.pathname === "/dashboards";`, {
      timeoutMs: 15_000,
    });
    // The request went through the host (no CORS preflight needed from app://).
    const stored = await first.run(
      `return Object.keys(localStorage).length > 0;`,
    );
    assert.equal(stored.value, true);
    await first
      .run(`window.webshell.window.quit(); return null;`)
      .catch(() => null);
  } finally {
    await sleep(1500);
    await first.close();
  }

  const second = await driver.open({ args: automationArgs(assets) });
  try {
    // The program starts at "/": the stored session sends the user on to the sections.
    // Once the restore settles the user is inside (the sign-in form is gone).
    await second.waitFor(
      `return location.pathname === "/dashboards" &&
      !document.querySelector('input[autocomplete="current-password"]') && !document.body.innerText.includes("Cargando sesión");`,
      { timeoutMs: 15_000 },
    );
    const after =
      await second.run(`await new Promise((r) => setTimeout(r, 1000));
      return { path: location.pathname, text: document.body.innerText };`);
    assert.equal(
      after.value.path,
      "/dashboards",
      "the restored session keeps the user inside",
    );
    assert.match(after.value.text, /tableros/i);
  } finally {
    await second.close();
  }
});
