// Signing in inside the real program goes through the host's HttpRequest, and the stored
// session brings the user back signed in after a restart. The interface is built for an
// origin guard in front of the stand-in: a request the page sends by itself (fetch, with
// its app://localhost origin) is refused there, so only the host's requests get through.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openProgram, signIn } from "./lib/app.mjs";
import { programSetup } from "./lib/programSetup.mjs";

const setup = programSetup({}, { onlyThroughHost: true });

/**
 * Awaits `step`, then checks that the page sent nothing by itself. That check comes first
 * when the step fails too: a page falling back to fetch fails it with a bare time-out.
 */
async function throughHost(step) {
  try {
    await step;
  } finally {
    assert.deepEqual(
      setup.guard.refused,
      [],
      "requests the page sent by itself instead of through the host",
    );
  }
}

test("a user signs in through the host and is still signed in after a restart", async () => {
  const home = setup.path("home");
  const first = await openProgram(setup.assets, home);
  try {
    await throughHost(signIn(first.session, "@ana"));
    assert.ok(
      setup.guard.passed.includes("POST /auth/login"),
      setup.guard.passed.join("\n"),
    );
  } finally {
    await first.session.quitAndLetStorageSettle();
    await first.close();
  }

  const restoredFrom = setup.guard.passed.length;
  const second = await openProgram(setup.assets, home);
  try {
    // The program starts at "/": the stored session sends the user on to the sections.
    // Once the restore settles the user is inside (the sign-in form is gone).
    await throughHost(
      second.session.waitFor(
        `return location.pathname === "/dashboards" &&
        !document.querySelector('input[autocomplete="current-password"]') && !document.body.innerText.includes("Cargando sesión");`,
        { timeoutMs: 15_000 },
      ),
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
    // The restore revalidated the stored session through the host as well.
    assert.ok(
      setup.guard.passed
        .slice(restoredFrom)
        .includes("GET /auth/refresh-token"),
      setup.guard.passed.join("\n"),
    );
    assert.deepEqual(setup.guard.refused, []);
  } finally {
    await second.close();
  }
});
