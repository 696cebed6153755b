// The notifications bell and the fallback polling in a plain browser, where there is no
// event stream and the feed is polled every 3 seconds for the whole session.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { addNotifications, createUser, feedOf } from "./lib/standInApi.mjs";
import {
  appUrl,
  browserForFile,
  screenshot,
  signInThroughForm,
  storageOf,
} from "./lib/harness.mjs";

const openPage = browserForFile();

const MINUTE = 60_000;
const ago = (ms) => new Date(Date.now() - ms).toISOString();

async function signInAs(page, user) {
  await signInThroughForm(page, user.userName, user.password);
  await page.waitForURL(`${appUrl}/dashboards`);
}

/** Waits until `check` (async) holds, asking again every 100 ms. */
async function eventually(check, what) {
  const deadline = Date.now() + 10_000;
  for (;;) {
    const value = await check();
    if (value) return value;
    assert.ok(Date.now() < deadline, `timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const bell = (page) => page.getByRole("button", { name: /^Notificaciones/ });

describe("notifications bell", () => {
  test("120 unread show 99+; one and then all are marked read here and on the stand-in", async () => {
    const user = await createUser("bell");
    // Past dates: the feed's incremental requests never return these again.
    await addNotifications(
      Array.from({ length: 120 }, (_, i) => ({
        userName: user.userName,
        type: "ingestion",
        status: "COMPLETED",
        title: `Carga ${i + 1} completada`,
        resourceId: `upload-${i + 1}`,
        updatedAt: ago((i + 60) * MINUTE),
        publish: false,
      })),
    );
    const { context, page } = await openPage();
    try {
      await signInAs(page, user);
      await bell(page).and(page.getByLabel("Notificaciones (120 sin leer)")).waitFor();
      assert.equal((await bell(page).textContent()).trim(), "99+");

      await bell(page).click();
      const panel = page.getByRole("dialog", { name: "Notificaciones" });
      const newest = panel.getByRole("button", { name: /Carga 1 completada/ });
      await newest.getByRole("img", { name: "Sin leer" }).waitFor();
      await newest.click();
      await newest.getByRole("img", { name: "Sin leer" }).waitFor({ state: "detached" });
      const token = (await storageOf(page)).access_token;
      await eventually(async () => (await feedOf(token)).unreadCount === 119, "119 unread");
      await page.getByLabel("Notificaciones (119 sin leer)").waitFor();

      await panel.getByRole("button", { name: "Marcar todo como leído" }).click();
      await eventually(async () => (await feedOf(token)).unreadCount === 0, "none unread");
      await bell(page)
        .and(page.getByLabel("Notificaciones", { exact: true }))
        .waitFor();
      assert.equal((await bell(page).textContent()).trim(), "");
      await panel.getByRole("button", { name: "Marcar todo como leído" }).waitFor({
        state: "detached",
      });
      assert.equal(await panel.getByRole("img", { name: "Sin leer" }).count(), 0);
    } finally {
      await context.close();
    }
  });

  test("the open panel shows each kind of record", async () => {
    const user = await createUser("panel");
    const base = { userName: user.userName, publish: false };
    await addNotifications([
      {
        ...base,
        type: "ingestion",
        status: "NEEDS_REVIEW",
        title: "Ventas_2024.xlsx necesita revisión",
        message: "Encontramos 3 columnas con fechas en formatos distintos.",
        resourceId: "ing-1",
        startedAt: ago(9 * MINUTE),
        finishedAt: ago(7 * MINUTE + 55_000),
        updatedAt: ago(2 * MINUTE),
      },
      {
        ...base,
        type: "chart_generation",
        status: "COMPLETED",
        title: "Tu gráfico está listo",
        message: "Ventas por región, último trimestre",
        resourceId: "chart-1",
        startedAt: ago(40 * MINUTE + 12_000),
        finishedAt: ago(40 * MINUTE),
        updatedAt: ago(40 * MINUTE),
      },
      {
        ...base,
        type: "schema_proposal",
        status: "PROCESSING",
        title: "Propuesta de esquema en curso",
        resourceId: "prop-1",
        updatedAt: ago(3 * 60 * MINUTE),
      },
      {
        ...base,
        type: "loader_template",
        status: "FAILED",
        title: "No se pudo generar la plantilla",
        message: "La tabla Clientes no tiene columnas.",
        resourceId: "tpl-1",
        updatedAt: ago(26 * 60 * MINUTE),
      },
    ]);
    const { context, page } = await openPage({ reducedMotion: "reduce" });
    try {
      await signInAs(page, user);
      await bell(page).and(page.getByLabel("Notificaciones (4 sin leer)")).waitFor();
      await bell(page).click();
      const rows = page.getByRole("dialog", { name: "Notificaciones" }).getByRole("listitem");
      await rows.first().waitFor();
      const texts = (await rows.allTextContents()).map((text) => text.replace(/\s+/g, " "));
      assert.equal(texts.length, 4);
      assert.match(texts[0], /Necesita tu revisión · Abrir/);
      assert.match(texts[0], /Carga de datos · Solo tú · hace 2 min · tardó 1 min 5 s/);
      assert.match(texts[1], /Gráficos · Solo tú · hace 40 min · tardó 12 s/);
      assert.match(texts[2], /Diseño de esquema · Solo tú · hace 3 h$/);
      assert.match(texts[3], /Plantilla Excel · Solo tú · \d{1,2} \w{3}\.?$/);
      await screenshot(page, "notifications-panel");

      // The review row leads to the loader.
      await rows.first().getByRole("button").click();
      await page.waitForURL(`${appUrl}/loader/load-file`);
      await page.getByLabel("Notificaciones (3 sin leer)").waitFor();
    } finally {
      await context.close();
    }
  });
});

describe("fallback polling outside the host", () => {
  test("a record added on the stand-in shows its generic notice once and never again", async () => {
    const user = await createUser("poll");
    const { context, page } = await openPage();
    try {
      const polls = [];
      page.on("response", async (response) => {
        const url = new URL(response.url());
        if (url.pathname === "/notifications" && url.searchParams.has("since")) {
          polls.push((await response.json()).items.map((item) => item.resourceId));
        }
      });
      await signInAs(page, user);
      await eventually(() => polls.length >= 1, "the first poll");

      await addNotifications([
        {
          userName: user.userName,
          type: "chart_generation",
          status: "COMPLETED",
          title: "Informe trimestral listo",
          message: "Ventas por región y mes",
          resourceId: "chart-poll-1",
        },
      ]);
      const toast = page.locator("[data-sileo-title]", { hasText: "Informe trimestral listo" });
      await toast.waitFor();
      await page
        .locator("[data-sileo-description]", { hasText: "Ventas por región y mes" })
        .waitFor();
      const first = polls.findIndex((ids) => ids.includes("chart-poll-1"));
      assert.ok(first >= 0);

      // The cursor is moved back five seconds, so later polls return the record again;
      // wait for two of them and then for one more pass to have run after them.
      await eventually(
        () => polls.slice(first + 1).filter((ids) => ids.includes("chart-poll-1")).length >= 1,
        "the record to be returned again",
      );
      const count = polls.length;
      await eventually(() => polls.length >= count + 2, "two more polls");

      const shown = await page.evaluate(() => window.__virelantTestHooks.noticesShown);
      assert.deepEqual(
        shown.filter((notice) => notice.title === "Informe trimestral listo"),
        [
          {
            state: "success",
            title: "Informe trimestral listo",
            description: "Ventas por región y mes",
          },
        ],
      );
      await page.getByLabel("Notificaciones (1 sin leer)").waitFor();
    } finally {
      await context.close();
    }
  });
});
