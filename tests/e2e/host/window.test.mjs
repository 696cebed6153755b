// The signed-in title bar of the real program: how it looks (screenshots checked pixel by
// pixel), the notifications panel, and the window buttons under a real window manager.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { sleep } from "./lib/webdriver.mjs";
import { screenshot } from "./lib/app.mjs";
import { programSetup } from "./lib/programSetup.mjs";

const setup = programSetup();
const control = (...args) => setup.standIn.control(...args);
let windowManager;

/** Starts openbox on the test's display and waits until it has taken over. */
async function startWindowManager() {
  const ready = setup.path("wm-ready");
  const wm = spawn("openbox", ["--sm-disable", "--startup", `touch ${ready}`], {
    stdio: ["ignore", "ignore", "pipe"],
  });
  let stderr = "";
  wm.stderr.on("data", (chunk) => (stderr += chunk));
  const deadline = Date.now() + 15_000;
  while (!existsSync(ready)) {
    if (wm.exitCode !== null || Date.now() > deadline) {
      wm.kill("SIGKILL");
      throw new Error(`openbox did not start: ${stderr}`);
    }
    await sleep(50);
  }
  return wm;
}

before(async () => {
  windowManager = await startWindowManager();
});

after(() => {
  if (windowManager?.exitCode === null) windowManager.kill("SIGTERM");
});

// The label of the middle window button, which names what a click would do.
const middleLabel = `document.querySelector('header button[aria-label="Maximizar"], header button[aria-label="Restaurar"]')?.getAttribute("aria-label")`;

const near = (pixel, expected, tolerance = 3) =>
  pixel.every((value, i) => Math.abs(value - expected[i]) <= tolerance);

test("the signed-in title bar is a 44-pixel black bar with the accent, and the panel opens below the bell", async () => {
  const minute = 60_000;
  const ago = (ms) => new Date(Date.now() - ms).toISOString();
  await control("POST", "/notifications", {
    items: [
      {
        userName: "@ana",
        type: "ingestion",
        status: "NEEDS_REVIEW",
        title: "Ventas_2024.xlsx necesita revisión",
        message: "Encontramos 3 columnas con fechas en formatos distintos.",
        resourceId: "ing-41",
        startedAt: ago(6 * minute),
        finishedAt: ago(4 * minute + 48_000),
        updatedAt: ago(4 * minute),
        publish: false,
      },
      {
        userName: "@ana",
        scope: "tenant",
        type: "chart_generation",
        status: "COMPLETED",
        title: "Gráfico de ventas por región listo",
        message: "Generado a partir de Ventas_2023.xlsx",
        resourceId: "chart-12",
        startedAt: ago(52 * minute + 9_000),
        finishedAt: ago(52 * minute),
        updatedAt: ago(52 * minute),
        publish: false,
      },
      {
        userName: "@ana",
        type: "loader_template",
        status: "PROCESSING",
        title: "Generando plantilla Excel de Clientes",
        resourceId: "tpl-3",
        updatedAt: ago(30_000),
        publish: false,
      },
      {
        userName: "@ana",
        scope: "tenant",
        type: "schema_proposal",
        status: "FAILED",
        title: "La propuesta de esquema no se pudo completar",
        message: "El modelo no encontró relaciones entre las tablas.",
        resourceId: "prop-8",
        updatedAt: ago(5 * 60 * minute),
        publish: false,
      },
    ],
  });
  await setup.signedIn("@ana", async (s) => {
    await s.waitFor(
      `return document.querySelector('button[aria-label="Notificaciones (4 sin leer)"]') !== null;`,
    );
    const layout = await s.run(`
      const header = document.querySelector("header");
      const box = (el) => { const r = el.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
      const nav = header.querySelector("nav");
      return {
        header: box(header),
        navRight: nav.getBoundingClientRect().right,
        actionsLeft: header.lastElementChild.getBoundingClientRect().left,
        buttons: [...header.querySelectorAll("button")].map((b) => [b.getAttribute("aria-label"), box(b)[3]]),
      };`);
    const { header, navRight, actionsLeft, buttons } = layout.value;
    assert.deepEqual(header, [0, 0, 1024, 44]);
    assert.deepEqual(buttons, [
      ["Notificaciones (4 sin leer)", 36],
      ["Minimizar", 43],
      ["Maximizar", 43],
      ["Cerrar", 43],
    ]);

    const bar = await screenshot(s, "host-title-bar");
    // An empty stretch of the bar, between the links and the buttons.
    for (let x = Math.ceil(navRight) + 20; x < actionsLeft - 20; x += 37) {
      for (let y = 0; y < 43; y += 1) {
        assert.deepEqual(bar.at(x, y), [0, 0, 0], `bar pixel ${x},${y}`);
      }
      // The bottom border: white at 10 % over black, then the page.
      assert.ok(
        near(bar.at(x, 43), [26, 26, 26]),
        `border at ${x}: ${bar.at(x, 43)}`,
      );
    }
    const accent = [];
    for (let y = 0; y < 44; y += 1) {
      for (let x = 0; x < navRight; x += 1) {
        if (near(bar.at(x, y), [197, 244, 4], 2)) accent.push([x, y]);
      }
    }
    // The logo mark and the active link's text and underline are drawn in the accent.
    assert.ok(
      accent.some(([x]) => x < 56),
      "accent in the logo",
    );
    assert.ok(
      accent.filter(([x, y]) => x > 56 && y >= 41).length > 40,
      "accent underline",
    );

    await s.click('button[aria-label^="Notificaciones"]');
    await s.waitFor(
      `return document.querySelectorAll('[role="dialog"] li').length === 4;`,
    );
    const panel = await s.run(`
      const dialog = document.querySelector('[role="dialog"]');
      const bell = document.querySelector('button[aria-label^="Notificaciones"]').getBoundingClientRect();
      const r = dialog.getBoundingClientRect();
      return { top: r.top, right: r.right, bellRight: bell.right, bellBottom: bell.bottom, width: r.width,
               rows: [...dialog.querySelectorAll("li")].map((li) => li.textContent) };`);
    assert.equal(panel.value.right, panel.value.bellRight);
    assert.ok(panel.value.top > panel.value.bellBottom);
    assert.equal(panel.value.width, 380);
    assert.match(
      panel.value.rows[0],
      /Generando plantilla Excel de Clientes.*Plantilla Excel · Solo tú · hace un momento/,
    );
    assert.match(
      panel.value.rows[2],
      /Gráficos · Organización · hace 52 min · tardó 9 s/,
    );
    const shot = await screenshot(s, "host-notifications-panel");
    // The panel's surface is the drawer colour, not the black page.
    const inside = shot.at(
      Math.round(panel.value.right) - 8,
      Math.round(panel.value.top) + 8,
    );
    assert.ok(near(inside, [14, 14, 16]), `panel surface ${inside}`);
  });
});

test("the window buttons maximise and restore (the label follows) and minimise the window", async () => {
  await setup.signedIn("@luis", async (s) => {
    assert.equal((await s.run(`return ${middleLabel};`)).value, "Maximizar");
    await s.click('button[aria-label="Maximizar"]');
    await s.waitFor(`return innerWidth === screen.width;`);
    await s.waitFor(`return ${middleLabel} === "Restaurar";`);
    assert.equal(
      (await s.run(`return window.webshell.window.isMaximised();`)).value,
      true,
    );

    await s.click('button[aria-label="Restaurar"]');
    await s.waitFor(`return innerWidth === 1024;`);
    await s.waitFor(`return ${middleLabel} === "Maximizar";`);

    // Clicked from the page: the driver's own click waits for a frame to be drawn after
    // it, and a minimised window may draw none, so that click can hang for good.
    await s.run(
      `document.querySelector('header button[aria-label="Minimizar"]').click(); return null;`,
    );
    await s.waitFor(`return document.visibilityState === "hidden";`);
  });
});

test("the close button ends the program, not only the window", async () => {
  await setup.signedIn("@ana", async (s) => {
    assert.equal((await control("GET", "/sse?userName=%40ana")).openForUser, 1);
    // The window goes away while the click is answered, so its answer may be lost.
    await s.click('button[aria-label="Cerrar"]').catch(() => null);
    // Shutting down cancels the host's event stream: the stand-in sees it end.
    const deadline = Date.now() + 10_000;
    while ((await control("GET", "/sse?userName=%40ana")).openForUser !== 0) {
      assert.ok(Date.now() < deadline, "the stream stayed open after closing");
      await sleep(100);
    }
    await assert.rejects(s.title(), /webdriver GET/);
  });
});
