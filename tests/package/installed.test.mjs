// The installed program, started from where the package puts it, serves its packed
// interface: the sign-in page shows, from app://localhost, with no folder of the build
// tree at hand. Run by package_test.sh with VIRELANT_BIN=/usr/bin/virelant.
import { test } from "node:test";
import assert from "node:assert/strict";
import { screenshot } from "../e2e/host/lib/app.mjs";
import { Driver, programPath, tempDir } from "../e2e/host/lib/webdriver.mjs";

test("the installed program opens on its packed sign-in page", async () => {
  assert.equal(programPath, process.env.VIRELANT_BIN);
  const home = tempDir("virelant-package-");
  // A working folder without .env or interface files: whatever shows is packed.
  const driver = await Driver.start({ env: { XDG_DATA_HOME: home.path } });
  let session;
  try {
    session = await driver.open({ args: ["--automation"] });
    await session.waitFor(
      `return document.querySelector('input[autocomplete="username"]') !== null &&
        document.querySelector('input[autocomplete="current-password"]') !== null &&
        document.body.innerText.includes("Inicia sesión en Virelant");`,
      { timeoutMs: 30_000 },
    );
    const page = await session.run(
      `return { href: location.href, styled: document.styleSheets.length > 0 };`,
    );
    assert.match(page.value.href, /^app:\/\/localhost\//);
    assert.equal(page.value.styled, true);

    // The window is drawn, not blank: the dark page with a lighter form on it.
    const shot = await screenshot(session, "installed-sign-in");
    const shades = new Set();
    for (let y = 0; y < shot.height; y += 7) {
      for (let x = 0; x < shot.width; x += 7) {
        const [r, g, b] = shot.at(x, y);
        shades.add(`${r >> 4},${g >> 4},${b >> 4}`);
      }
    }
    assert.ok(shades.size > 3, `the window shows ${shades.size} shades`);
  } finally {
    await session?.close().catch(() => null);
    driver.stop();
    home.remove();
  }
});
