// The shared refresh of the page's API client against the stand-in's real token expiry and
// refresh-pair rotation. The requests are sent through the page's own client (exposed only
// in this suite's build), since no screen sends several at once yet.
import assert from "node:assert/strict";
import { afterEach, describe, test } from "node:test";
import {
  appUrl,
  control,
  browserForFile,
  refreshCount,
  setTokenLifetime,
  signInThroughForm,
  storageOf,
} from "./lib/harness.mjs";

const openPage = browserForFile();
afterEach(async () => {
  await setTokenLifetime(900);
});

/**
 * Signs in @ana with an access token that is already expired. The signed-in area polls the
 * notifications feed in the background; those requests would meet 401s and refresh on
 * their own, so they are cut off here to leave the counted refreshes to the test's own.
 */
async function signInExpired(page) {
  await page.route(/\/notifications(\?|$)/, (route) => route.abort());
  await setTokenLifetime(-60);
  await signInThroughForm(page, "@ana");
  await page.waitForURL(`${appUrl}/dashboards`);
}

/** Sends `count` requests for the tenant's users at once through the page's client. */
function sendConcurrently(page, count) {
  return page.evaluate(async (n) => {
    const token = localStorage.getItem("access_token") ?? "";
    const claims = JSON.parse(atob(token.split(".")[1].replace(/-/g, "+").replace(/_/g, "/")));
    const client = window.__virelantTestHooks.apiClient;
    const outcomes = await Promise.allSettled(
      Array.from({ length: n }, () =>
        client.get("/auth/superadmin/users", {
          tenantId: claims.user_data.TenantID,
        }),
      ),
    );
    return outcomes.map((o) =>
      o.status === "fulfilled"
        ? { ok: true, users: o.value.users.map((u) => u.userName) }
        : {
            ok: false,
            name: o.reason.name,
            status: o.reason.status,
            message: o.reason.message,
          },
    );
  }, count);
}

/**
 * Holds the refresh request until `count` answers of 401 have reached the page, so every
 * request has met its 401 before the refresh can finish: the case the shared refresh is for.
 */
async function holdRefreshUntil401s(page, count) {
  let seen = 0;
  let release;
  const all401s = new Promise((resolve) => (release = resolve));
  page.on("response", (response) => {
    if (response.status() === 401 && response.url().includes("/auth/superadmin/users")) {
      seen += 1;
      if (seen === count) release();
    }
  });
  await page.route("**/auth/refresh-token", async (route) => {
    await all401s;
    await route.continue();
  });
}

describe("shared refresh", () => {
  test("concurrent requests after expiry make exactly one refresh and all succeed", async () => {
    const { context, page } = await openPage();
    try {
      await signInExpired(page);
      const expired = (await storageOf(page)).access_token;
      await setTokenLifetime(900);
      await control("POST", "/refresh/reset");
      await holdRefreshUntil401s(page, 3);

      const outcomes = await sendConcurrently(page, 3);
      for (const outcome of outcomes) {
        assert.equal(outcome.ok, true, JSON.stringify(outcome));
        assert.ok(outcome.users.includes("@ana") && outcome.users.includes("@luis"));
      }
      assert.equal(await refreshCount(), 1);
      const stored = await storageOf(page);
      assert.notEqual(stored.access_token, expired);
      assert.equal(JSON.parse(stored.session_data).session.accessToken, stored.access_token);
    } finally {
      await context.close();
    }
  });

  test("a request refused again after its replay fails instead of refreshing again", async () => {
    const { context, page } = await openPage();
    try {
      // Every token the stand-in mints now is already expired, the refreshed one too.
      await signInExpired(page);
      await control("POST", "/refresh/reset");

      const [outcome] = await sendConcurrently(page, 1);
      assert.deepEqual(outcome, {
        ok: false,
        name: "AppError",
        status: 401,
        message: "El token de acceso venció",
      });
      assert.equal(await refreshCount(), 1);
    } finally {
      await context.close();
    }
  });

  test("a refused refresh fails every waiting request with the same error", async () => {
    const { context, page } = await openPage();
    try {
      await signInExpired(page);
      await setTokenLifetime(900);
      await control("POST", "/refresh/reset");
      await control("POST", "/refresh/refuse-next");
      await holdRefreshUntil401s(page, 2);

      const outcomes = await sendConcurrently(page, 2);
      assert.deepEqual(outcomes, [
        {
          ok: false,
          name: "Error",
          status: undefined,
          message: "Failed to refresh token",
        },
        {
          ok: false,
          name: "Error",
          status: undefined,
          message: "Failed to refresh token",
        },
      ]);
      assert.equal(await refreshCount(), 1);
    } finally {
      await context.close();
    }
  });
});
