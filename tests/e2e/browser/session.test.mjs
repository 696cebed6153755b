// The stored session across reloads, and the restore of what storage holds.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import {
  appUrl,
  browserForFile,
  refreshCount,
  signInThroughForm,
  storageOf,
} from "./lib/harness.mjs";

const openPage = browserForFile();

describe("stored session", () => {
  test("a reload keeps the user signed in and revalidates the session once", async () => {
    const { context, page } = await openPage();
    try {
      await signInThroughForm(page, "@luis");
      await page.waitForURL(`${appUrl}/dashboards`);
      const first = await storageOf(page);
      const before = await refreshCount();

      await page.reload();
      await page.getByRole("heading", { name: "Mis tableros" }).waitFor();
      assert.equal(new URL(page.url()).pathname, "/dashboards");
      assert.equal(await refreshCount(), before + 1);

      // The revalidation rotated the credentials and kept the record in step.
      const second = await storageOf(page);
      assert.notEqual(second.refresh_token, first.refresh_token);
      assert.notEqual(second.refresh_code, first.refresh_code);
      const session = JSON.parse(second.session_data);
      assert.equal(session.session.refreshCode, second.refresh_code);
      assert.equal(session.user.username, "@luis");

      // Opening the sign-in page again goes straight back to the sections.
      await page.goto(`${appUrl}/`);
      await page.waitForURL(`${appUrl}/dashboards`);
    } finally {
      await context.close();
    }
  });

  test("a refresh code alone goes through the restore and back to the start when refused", async () => {
    const { context, page } = await openPage();
    try {
      // Seed storage before the page's own script runs, on the first load only.
      await context.addInitScript(() => {
        if (sessionStorage.getItem("seeded") === null) {
          sessionStorage.setItem("seeded", "1");
          localStorage.setItem("refresh_code", "stale-code");
          localStorage.setItem("sarnova.studio.analysisGuideSeen", "true");
        }
      });
      const paths = [];
      page.on("framenavigated", (frame) => {
        if (frame === page.mainFrame()) paths.push(new URL(frame.url()).pathname);
      });
      const refreshRequest = page.waitForRequest(
        (r) => r.url().endsWith("/auth/refresh-token") && r.method() === "GET",
      );
      const before = await refreshCount();

      await page.goto(`${appUrl}/`);
      const request = await refreshRequest;
      const headers = await request.allHeaders();
      assert.equal(headers["x-refresh-code"], "stale-code");
      assert.equal(headers.authorization, undefined);

      await page.getByRole("heading", { name: "Inicia sesión en Virelant" }).waitFor();
      assert.equal(new URL(page.url()).pathname, "/");
      assert.ok(paths.includes("/dashboards"), `went through the guard: ${paths.join(" → ")}`);
      assert.equal(await refreshCount(), before + 1);
      assert.deepEqual(await storageOf(page), {
        "sarnova.studio.analysisGuideSeen": "true",
      });
    } finally {
      await context.close();
    }
  });
});
