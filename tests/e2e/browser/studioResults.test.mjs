// The studio's results as a user meets them, in a plain browser against the stand-in (no
// event stream: outcomes arrive by the job poll and the feed's polling pass). Each new
// result scrolls to the top of the area under its question; earlier results stay while a
// request runs and after it failed; Enter sends; one outcome gives one notice; notices
// never lie over a control and go away when clicked; charts read in Spanish.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { repoRoot } from "./lib/deps.mjs";
import {
  appUrl,
  browserForFile,
  control,
  screenshot,
  signInThroughForm,
  toastShown,
} from "./lib/harness.mjs";
import { loadThroughApi, newTenantUser } from "./lib/standInApi.mjs";

const openPage = browserForFile();
const WORKBOOK = "Ventas_2024-03.xlsx";
const SIZES = [
  { width: 1024, height: 768 },
  { width: 1440, height: 900 },
];

async function studioPage(prefix, { withData = true, viewport } = {}) {
  const { userName } = await newTenantUser(prefix);
  if (withData) {
    const bytes = readFileSync(join(repoRoot, "tests/e2e/fixtures", WORKBOOK));
    assert.equal(await loadThroughApi(userName, WORKBOOK, bytes), "COMPLETED");
  }
  const opened = await openPage(viewport ? { viewport } : {});
  await signInThroughForm(opened.page, userName);
  await opened.page.waitForURL(`${appUrl}/dashboards`);
  await opened.page.getByRole("link", { name: "Studio" }).click();
  await opened.page.waitForURL(`${appUrl}/studio`);
  await opened.page.getByRole("heading", { name: "Studio", level: 1 }).waitFor();
  return opened;
}

const promptArea = (page) => page.locator("#promptArea");
const contentArea = (page) => page.getByRole("region", { name: "Contenido del Studio" });
const results = (page) => page.getByRole("region", { name: "Resultado" });
const drawnMarks = (scope) => scope.locator("[data-testid='vega-chart'] svg .role-mark");
const noticeTitles = (page) =>
  page.evaluate(() => window.__virelantTestHooks.noticesShown.map((notice) => notice.title));

/** Types a question and sends it with the Enter key. */
async function askWithEnter(page, question) {
  await promptArea(page).fill(question);
  await promptArea(page).press("Enter");
}

/** Waits until `check` (async) holds, asking again every 100 ms. */
async function eventually(check, what, timeout = 20_000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    assert.ok(Date.now() < deadline, `timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/** How far the start of `block` lies below the top of the studio's content area. */
async function offsetFromTop(page, block) {
  const area = await contentArea(page).boundingBox();
  const box = await block.boundingBox();
  return box.y - area.y;
}

describe("studio results", () => {
  test("each result comes into view under its question, and earlier ones stay through a failure", async () => {
    const { context, page, errors } = await studioPage("resultados");
    try {
      await askWithEnter(page, "Total por Cliente en barras");
      await toastShown(page, "Gráficos en proceso");
      assert.equal(await promptArea(page).inputValue(), "", "Enter sent the question");
      await drawnMarks(results(page).first()).first().waitFor({ timeout: 30_000 });

      // Shift+Enter writes a second line and sends nothing.
      await promptArea(page).fill("Total por Producto");
      await promptArea(page).press("Shift+Enter");
      await promptArea(page).pressSequentially("en barras");
      assert.equal(await promptArea(page).inputValue(), "Total por Producto\nen barras");
      const sent = (await noticeTitles(page)).filter((t) => t === "Gráficos en proceso").length;
      assert.equal(sent, 1);

      await promptArea(page).press("Enter");
      await eventually(async () => (await results(page).count()) === 2, "the second result");
      const second = results(page).nth(1);
      await second.getByRole("heading", { name: "Total por Producto en barras" }).waitFor();
      await drawnMarks(second).first().waitFor({ timeout: 30_000 });
      // The smooth scroll ends with the new result's start at the top of the area.
      let offset = null;
      await eventually(
        async () => Math.abs((offset = await offsetFromTop(page, second))) <= 2,
        "the new result at the top of the area",
      ).catch(async (error) => {
        await screenshot(page, "studio-results-not-at-top");
        throw new Error(`${error.message}: ${offset} px below it`);
      });
      await screenshot(page, "studio-results-second-1024");

      // While a request runs, and after it failed, both results stay, the state under them.
      await control("POST", "/charts", { holdMs: 3000, failNext: 1, message: "Sin datos" });
      await askWithEnter(page, "Total por Región");
      const working = contentArea(page)
        .getByRole("status")
        .filter({ hasText: "Generando gráficos..." });
      await working.waitFor();
      assert.equal(await results(page).count(), 2);
      await eventually(
        async () => (await working.boundingBox()) !== null && (await working.isVisible()),
        "the state in view",
      );
      const failure = contentArea(page).getByRole("alert");
      await failure.getByText("No se pudieron generar los gráficos").waitFor({ timeout: 30_000 });
      await failure.getByText("Sin datos").waitFor();
      assert.equal(await results(page).count(), 2);
      const failureBelowResults = await failure.evaluate((alert) => {
        const blocks = document.querySelectorAll("section[aria-label='Resultado']");
        const last = blocks[blocks.length - 1];
        return Boolean(last.compareDocumentPosition(alert) & Node.DOCUMENT_POSITION_FOLLOWING);
      });
      assert.ok(failureBelowResults, "the failure is the last item, under the results");
      const area = await contentArea(page).boundingBox();
      const shown = await failure.boundingBox();
      assert.ok(shown.y + shown.height <= area.y + area.height + 1, "the failure is in view");
      await screenshot(page, "studio-results-failed-1024");

      await page.setViewportSize(SIZES[1]);
      await results(page).first().scrollIntoViewIfNeeded();
      await screenshot(page, "studio-results-1440");
      assert.deepEqual(errors, []);
    } finally {
      await control("POST", "/charts", { release: true, failNext: 0 });
      await context.close();
    }
  });

  test("with no event stream, one outcome gives one notice", async () => {
    const { context, page } = await studioPage("un-aviso");
    try {
      await askWithEnter(page, "Total por Cliente en barras");
      await drawnMarks(results(page).first()).first().waitFor({ timeout: 30_000 });
      // Two more polling passes of the feed, which now holds the job's record.
      await new Promise((resolve) => setTimeout(resolve, 7000));
      const titles = await noticeTitles(page);
      assert.deepEqual(
        titles.filter((title) => /generados|no se pudieron generar/i.test(title)),
        ["Graficos generados"],
        JSON.stringify(titles),
      );
    } finally {
      await context.close();
    }
  });
});

describe("notices", () => {
  for (const viewport of SIZES) {
    test(`lie over no control and go away when clicked (${viewport.width}×${viewport.height})`, async () => {
      const { context, page } = await studioPage("avisos", { viewport });
      try {
        // Held, so that the notice of the request stays the one on screen.
        await control("POST", "/charts", { holdMs: 10_000 });
        await askWithEnter(page, "Total por Cliente en barras");
        await toastShown(page, "Gráficos en proceso");
        const notice = page.locator("[data-sileo-toast]:not([data-exiting='true'])");
        await notice.waitFor();
        // Once its detail has dropped down, the notice at its largest.
        await page.locator("[data-sileo-toast][data-expanded='true']").waitFor();
        await page.waitForTimeout(700);
        await screenshot(page, `notice-${viewport.width}`);

        const covered = await page.evaluate(() => {
          // What the notice draws: its title line, and its detail while that shows.
          const drawn = [
            ...document.querySelectorAll(
              "[data-sileo-header], [data-sileo-toast][data-expanded='true'] [data-sileo-content]",
            ),
          ].map((part) => part.getBoundingClientRect());
          const controls = document.querySelectorAll(
            "button, a[href], textarea, input, select, [role='button'], [tabindex='0'], [data-testid='guide-hint-pill']",
          );
          const out = [];
          for (const control of controls) {
            if (control.closest("[data-sileo-viewport]")) continue;
            const box = control.getBoundingClientRect();
            if (box.width === 0 || box.height === 0) continue;
            const overlaps = drawn.some(
              (part) =>
                part.left < box.right &&
                box.left < part.right &&
                part.top < box.bottom &&
                box.top < part.bottom,
            );
            // And what a click at the control's middle would reach.
            const hit = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
            if (overlaps || hit?.closest("[data-sileo-viewport]")) {
              out.push(control.getAttribute("aria-label") ?? control.textContent.trim());
            }
          }
          return out;
        });
        assert.deepEqual(covered, [], "controls a notice lies over");

        await page.locator("[data-sileo-toast] [data-sileo-header]").click();
        await notice.waitFor({ state: "detached", timeout: 3000 });
      } finally {
        await control("POST", "/charts", { release: true });
        await context.close();
      }
    });
  }
});

describe("charts in Spanish", () => {
  test("axes write amounts and months as the key figures do", async () => {
    const { context, page, errors } = await studioPage("locale", { withData: false });
    try {
      await page.evaluate(() => {
        const { store, studioAtoms } = window.__virelantTestHooks;
        const spec = (encoding, values) => ({
          data: { values },
          mark: "bar",
          width: 320,
          encoding,
        });
        store.set(studioAtoms.chartBlocksAtom, [
          {
            id: "locale-1",
            question: "Importe por mes",
            data: {
              reply: "",
              charts: [
                {
                  title: "Importe por mes",
                  spec: spec(
                    {
                      x: {
                        field: "mes",
                        timeUnit: "yearmonth",
                        type: "ordinal",
                        axis: { labelAngle: 0 },
                      },
                      y: { field: "importe", type: "quantitative" },
                    },
                    [
                      { mes: "2026-01-10", importe: 2_000_000 },
                      { mes: "2026-02-10", importe: 1_250_000.5 },
                    ],
                  ),
                },
              ],
            },
          },
        ]);
        store.set(studioAtoms.generationStatusAtom, "completed");
      });
      const chart = results(page).first().getByTestId("vega-chart");
      await drawnMarks(results(page).first()).first().waitFor({ timeout: 20_000 });
      const texts = await chart.locator("svg text").allTextContents();
      for (const expected of ["2.000.000", "ene 2026", "feb 2026"]) {
        assert.ok(texts.includes(expected), `${expected} in ${JSON.stringify(texts)}`);
      }
      assert.ok(!texts.some((text) => /\d,\d{3}/.test(text)), JSON.stringify(texts));
      await screenshot(page, "studio-chart-locale");
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});
