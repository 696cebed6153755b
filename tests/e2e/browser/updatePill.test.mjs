// The update pill in the signed-in title bar, in Chromium with a scripted desktop host: the
// page gets a `window.webshell` whose HTTP operation goes through the browser to the
// stand-in and whose update service answers when the test says so.
import assert from "node:assert/strict";
import { join } from "node:path";
import { describe, test } from "node:test";
import { assertNoViolations } from "./lib/axe.mjs";
import { appUrl, browserForFile, screenshot, signInThroughForm } from "./lib/harness.mjs";

const openPage = browserForFile();

/**
 * Runs in the page before its own scripts. Update operations stay pending until
 * `window.__host.settle(operation, error?)`; `window.__host.emit` raises a host event.
 */
function installScriptedHost() {
  const listeners = new Map();
  const pending = new Map();
  const calls = [];
  window.__host = {
    calls,
    emit(event, data) {
      for (const callback of [...(listeners.get(event) ?? [])]) callback(data);
    },
    settle(operation, value, error) {
      const waiting = pending.get(operation) ?? [];
      pending.delete(operation);
      for (const { resolve, reject } of waiting) {
        if (error === undefined) resolve(value);
        else reject(new Error(error));
      }
      return waiting.length;
    },
  };
  window.webshell = {
    call(name, ...args) {
      calls.push(name);
      if (name === "virelant.App.HttpRequest") {
        const { method, url, headers, body } = args[0];
        return fetch(url, { method, headers, body: body === "" ? undefined : body }).then(
          async (response) => ({
            status: response.status,
            headers: Object.fromEntries(response.headers),
            body: await response.text(),
          }),
        );
      }
      if (name === "virelant.App.SseHandler") return Promise.resolve(null);
      const operation = name.replace("virelant.UpdateService.", "");
      if (operation !== name) {
        return new Promise((resolve, reject) => {
          pending.set(operation, [...(pending.get(operation) ?? []), { resolve, reject }]);
        });
      }
      return Promise.reject(new Error(`no operation ${name}`));
    },
    on(event, callback) {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      set.add(callback);
      return () => set.delete(callback);
    },
    window: {
      minimise: () => Promise.resolve(),
      toggleMaximise: () => Promise.resolve(),
      isMaximised: () => Promise.resolve(false),
      quit: () => Promise.resolve(),
    },
  };
}

async function settleWhenAsked(page, operation, value = null, error = undefined) {
  await page.waitForFunction(
    (op) => window.__host.calls.includes(`virelant.UpdateService.${op}`),
    operation,
  );
  return page.evaluate(([op, v, e]) => window.__host.settle(op, v, e), [operation, value, error]);
}

const titleBar = (page) => page.getByRole("banner");

/** The whole window, and the title bar alone at twice the size, to look at the pill. */
async function shoot(page, name) {
  await screenshot(page, name);
  const dir = process.env.E2E_SCREENSHOTS_DIR ?? "";
  if (dir !== "") {
    await titleBar(page).screenshot({ path: join(dir, `${name}-bar.png`), scale: "device" });
  }
}

describe("update pill", () => {
  test("offers, downloads, restarts and retries from the title bar", async () => {
    const { context, page, errors } = await openPage({
      reducedMotion: "reduce",
      deviceScaleFactor: 2,
    });
    await context.addInitScript(installScriptedHost);
    try {
      await signInThroughForm(page, "@ana");
      await page.waitForURL(`${appUrl}/dashboards`);
      await titleBar(page).getByRole("button", { name: "Cerrar" }).waitFor();
      assert.equal(await titleBar(page).locator("[data-update-pill]").count(), 0);

      assert.equal(
        await settleWhenAsked(page, "Check", {
          version: "0.2.0",
          notes: "",
          size: 2048,
        }),
        1,
      );
      const offer = titleBar(page).getByRole("button", { name: "Actualizar a 0.2.0" });
      await offer.waitFor();
      // Left of the notifications bell.
      const bell = titleBar(page).getByRole("button", { name: /Notificaciones/ });
      assert.ok((await offer.boundingBox()).x < (await bell.boundingBox()).x);
      assert.equal((await offer.boundingBox()).height, 28);
      await offer.hover();
      await page
        .getByRole("tooltip", { name: "Hay una versión nueva de Virelant (0.2.0)" })
        .waitFor({ state: "visible" });
      await shoot(page, "update-pill-available");
      await assertNoViolations(page, "the title bar offering an update", { include: "header" });

      await offer.click();
      const status = titleBar(page).getByRole("status", { name: "Descargando versión 0.2.0: 0%" });
      await status.waitFor();
      await page.evaluate(() =>
        window.__host.emit("updater:progress", { written: 1536, total: 2048 }),
      );
      await titleBar(page)
        .getByRole("status", { name: "Descargando versión 0.2.0: 75%" })
        .waitFor();
      assert.equal(await titleBar(page).getByRole("status").textContent(), "Descargando 75%");
      await page.mouse.move(10, 400);
      await shoot(page, "update-pill-downloading");
      await assertNoViolations(page, "the title bar during a download", { include: "header" });

      await settleWhenAsked(page, "Install");
      const restart = titleBar(page).getByRole("button", { name: "Reiniciar para actualizar" });
      await restart.waitFor();
      await restart.focus();
      await shoot(page, "update-pill-ready");
      await assertNoViolations(page, "the title bar ready to restart", { include: "header" });

      await restart.click();
      await settleWhenAsked(page, "Restart", null, "updater: no update has been installed");
      const retry = titleBar(page).getByRole("button", { name: "Reintentar actualización" });
      await retry.waitFor();
      await retry.hover();
      // The user reads the kind of failure in Spanish, not the host's English detail.
      await page
        .getByRole("tooltip", {
          name: "Todavía no se instaló ninguna actualización. Vuelve a descargarla.",
        })
        .waitFor({ state: "visible" });
      await shoot(page, "update-pill-failed");
      await assertNoViolations(page, "the title bar offering a retry", { include: "header" });

      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});
