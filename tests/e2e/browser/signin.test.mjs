// Sign-in through the form against the stand-in, in a plain browser (fetch path).
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import {
  appUrl,
  browserForFile,
  refreshCount,
  screenshot,
  signInThroughForm,
  storageOf,
} from "./lib/harness.mjs";

const openPage = browserForFile();

describe("sign-in", () => {
  test("an administrator signs in and lands on the dashboards with the session stored", async () => {
    const { context, page, errors } = await openPage();
    try {
      await signInThroughForm(page, "@ana");
      await page.waitForURL(`${appUrl}/dashboards`);
      await page.getByRole("heading", { name: "Mis tableros" }).waitFor();

      const stored = await storageOf(page);
      assert.deepEqual(Object.keys(stored).sort(), [
        "access_token",
        "refresh_code",
        "refresh_token",
        "session_data",
      ]);
      const session = JSON.parse(stored.session_data);
      assert.equal(session.user.username, "@ana");
      assert.equal(session.user.role, "@admin");
      assert.equal(session.session.accessToken, stored.access_token);
      assert.equal(session.session.refreshToken, stored.refresh_token);
      assert.notEqual(stored.refresh_code, "");
      assert.match(session.user.createdAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test("empty fields show their messages and send nothing", async () => {
    const { context, page } = await openPage();
    try {
      const logins = [];
      page.on("request", (request) => {
        if (request.url().includes("/auth/login")) logins.push(request.url());
      });
      await page.goto(`${appUrl}/`);
      await page.getByRole("button", { name: "Enviar credenciales" }).click();
      await page.getByText("El nombre de usuario es obligatorio").waitFor();
      await page.getByText("La contraseña es obligatoria").waitFor();

      await page.getByLabel("Nombre de usuario").fill("@ana");
      await page.getByRole("button", { name: "Enviar credenciales" }).click();
      await page.getByText("El nombre de usuario es obligatorio").waitFor({ state: "detached" });
      await page.getByText("La contraseña es obligatoria").waitFor();
      await screenshot(page, "sign-in-required-fields");
      assert.deepEqual(logins, []);
    } finally {
      await context.close();
    }
  });

  test("a wrong password shows the stand-in's message and does not refresh", async () => {
    const { context, page } = await openPage();
    try {
      const before = await refreshCount();
      await signInThroughForm(page, "@ana", "not-the-password");
      const alert = page.getByRole("alert");
      await alert.waitFor();
      assert.equal((await alert.textContent())?.trim(), "Usuario o contraseña incorrectos");
      assert.equal(new URL(page.url()).pathname, "/");
      assert.equal(
        await page.getByRole("button", { name: "Enviar credenciales" }).isEnabled(),
        true,
      );
      assert.equal(await refreshCount(), before);
      assert.deepEqual(await storageOf(page), {});
    } finally {
      await context.close();
    }
  });

  test("the background flows, and stands still for users who prefer less motion", async () => {
    for (const [reducedMotion, expected] of [
      ["no-preference", "animated"],
      ["reduce", "still"],
    ]) {
      const { context, page } = await openPage({ reducedMotion });
      try {
        await page.goto(`${appUrl}/`);
        const canvas = page.locator("canvas");
        assert.equal(await canvas.getAttribute("data-motion"), expected);
        // Something was drawn: the canvas is not blank. It is read once it says it holds a
        // painted frame, in the same task as that check, so no resize can clear it between.
        const drawn = await page.waitForFunction(
          (element) => {
            if (element.getAttribute("data-drawn") !== "true") return null;
            const copy = document.createElement("canvas");
            copy.width = element.width;
            copy.height = element.height;
            const context2d = copy.getContext("2d");
            context2d.drawImage(element, 0, 0);
            const { data } = context2d.getImageData(0, 0, copy.width, copy.height);
            let count = 0;
            for (let i = 0; i < data.length; i += 4) if (data[i + 1] > 40) count += 1;
            return { count };
          },
          await canvas.elementHandle(),
          { polling: "raf" },
        );
        const { count: lit } = await drawn.jsonValue();
        assert.ok(lit > 1000, `expected lit pixels on the canvas, found ${lit}`);
        if (reducedMotion === "no-preference") await screenshot(page, "sign-in");
      } finally {
        await context.close();
      }
    }
  });
});
