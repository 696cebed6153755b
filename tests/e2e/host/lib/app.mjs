// The real program pointed at a test's stand-in and signed in through its own form, and
// screenshots of its window. Each program gets a driver and a data folder of its own, so
// no session stored by one test is found by the next.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { automationArgs } from "./interface.mjs";
import { decodePng } from "./png.mjs";
import { Driver } from "./webdriver.mjs";

export const DEMO_PASSWORD = "virelant-demo";

/**
 * Starts the program serving `assets` (an interface built for the test's stand-in) with its
 * data under `home`. `close()` ends the session and its driver.
 */
export async function openProgram(assets, home) {
  const driver = await Driver.start({ env: { XDG_DATA_HOME: home } });
  try {
    const session = await driver.open({ args: automationArgs(assets) });
    return {
      session,
      async close() {
        await session.close();
        driver.stop();
      },
    };
  } catch (error) {
    driver.stop();
    throw error;
  }
}

/** Signs in through the form and waits for the signed-in title bar. */
export async function signIn(session, userName, password = DEMO_PASSWORD) {
  await session.type('input[autocomplete="username"]', userName);
  await session.type('input[autocomplete="current-password"]', password);
  await session.click('button[type="submit"]');
  await session.waitFor(
    `return location.pathname === "/dashboards" && document.querySelector('nav[aria-label="Secciones"]') !== null;`,
    { timeoutMs: 15_000 },
  );
}

export async function openSignedIn(assets, home, userName = "@ana") {
  const program = await openProgram(assets, home);
  try {
    await signIn(program.session, userName);
    return program;
  } catch (error) {
    await program.close();
    throw error;
  }
}

/** A script that answers whether the live connection's state is `state`. */
export const connectionIs = (state) =>
  `return document.querySelector("[data-connection-state]")?.dataset.connectionState === ${JSON.stringify(state)};`;

/**
 * Records every value the connection state takes from now on (the signed-in frame carries
 * it), so a test can see passing states such as "reconnecting".
 */
export async function recordConnectionStates(session) {
  await session.run(`
    const frame = document.querySelector("[data-connection-state]");
    window.__states = [frame.dataset.connectionState];
    new MutationObserver(() => window.__states.push(frame.dataset.connectionState))
      .observe(frame, { attributes: true, attributeFilter: ["data-connection-state"] });
    return null;`);
}

/** Waits until the recorded connection states include `expected`, in that order. */
export async function waitForStates(session, expected) {
  await session.waitFor(
    `const wanted = ${JSON.stringify(expected)};
     let at = 0;
     for (const state of window.__states ?? []) if (state === wanted[at]) at += 1;
     return at === wanted.length;`,
    { timeoutMs: 15_000 },
  );
}

/**
 * A screenshot of the window, decoded; also saved as NAME.png under E2E_SCREENSHOTS_DIR
 * when that is set, for people to look at.
 */
export async function screenshot(session, name) {
  // Two animation frames: the state the test waited for has been painted, not only laid out.
  await session.run(
    `await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));`,
  );
  const png = await session.screenshot();
  const dir = process.env.E2E_SCREENSHOTS_DIR ?? "";
  if (dir !== "") {
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, `${name}.png`), png);
  }
  return decodePng(png);
}
