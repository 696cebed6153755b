// What a test file of the signed-in program shares: the stand-in, an interface built for it
// (the program serves that build), and one folder for everything the file's programs store.
import { after, before } from "node:test";
import { join } from "node:path";
import { startStandIn } from "../../lib/standIn.mjs";
import { connectionIs, openSignedIn } from "./app.mjs";
import { buildInterfaceFor } from "./interface.mjs";
import { startOriginGuard } from "./originGuard.mjs";
import { tempDir } from "./webdriver.mjs";

/**
 * Starts the stand-in (with `standInOptions`) and builds the interface before the calling
 * file's tests, and stops and removes both after them. The answer's `standIn` and `assets`
 * are set once the file's `before` hooks ran.
 *
 * With `onlyThroughHost` the interface is built for an origin guard in front of the stand-in
 * (`setup.guard`), which refuses every request the page sends by itself: the program then
 * works only while its requests go through the host. With `testHooks` the page exposes its
 * use cases to the tests.
 */
export function programSetup(
  standInOptions = {},
  { onlyThroughHost = false, testHooks = false } = {},
) {
  const work = tempDir();
  let programs = 0;
  const setup = {
    standIn: null,
    guard: null,
    assets: null,
    /** A path under the file's own folder. */
    path: (name) => join(work.path, name),
    /**
     * Runs `steps(session)` with the program signed in as `userName` and its live connection
     * up, in a data folder of its own (no stored session leaks between tests), and closes the
     * program after them however they end.
     */
    async signedIn(userName, steps) {
      programs += 1;
      const { session, close } = await openSignedIn(
        setup.assets,
        setup.path(`program-${programs}`),
        userName,
      );
      try {
        await session.waitFor(connectionIs("connected"));
        return await steps(session);
      } finally {
        await close();
      }
    },
  };
  before(async () => {
    setup.standIn = await startStandIn(standInOptions);
    if (onlyThroughHost) {
      setup.guard = await startOriginGuard(setup.standIn.baseUrl);
    }
    setup.assets = await buildInterfaceFor(
      (setup.guard ?? setup.standIn).baseUrl,
      setup.path("dist"),
      { testHooks },
    );
  });
  after(async () => {
    await setup.guard?.close();
    await setup.standIn?.stop();
    work.remove();
  });
  return setup;
}
