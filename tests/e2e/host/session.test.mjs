// Signing in inside the real program goes through the host's HttpRequest,
// and the stored session brings the user back signed in after a restart.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openProgram, signIn } from "./lib/app.mjs";
import { programSetup } from "./lib/programSetup.mjs";

const setup = programSetup();

test("a user signs in through the host and is still signed in after a restart", async () => {
  const home = setup.path("home");
  const first = await openProgram(setup.assets, home);
  try {
    await signIn(first.session, "@ana");
    const stored = await first.session.run(
      `return Object.keys(localStorage).length > 0;`,
    );
    assert.equal(stored.value, true);
  } finally {
    await first.session.quitAndLetStorageSettle();
    await first.close();
  }

  const second = await openProgram(setup.assets, home);
  try {
    // The program starts at "/": the stored session sends the user on to the sections.
    // Once the restore settles the user is inside (the sign-in form is gone).
    await second.session.waitFor(
      `return location.pathname === "/dashboards" &&
      !document.querySelector('input[autocomplete="current-password"]') && !document.body.innerText.includes("Cargando sesión");`,
      { timeoutMs: 15_000 },
    );
    const after = await second.session
      .run(`await new Promise((r) => setTimeout(r, 1000));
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
