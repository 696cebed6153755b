// The chart studio in a plain browser against the stand-in: a question becomes a job whose
// outcome arrives by polling (no event stream here) and is drawn by Vega as SVG; the result
// is saved, found in the history, opened in the viewer and deleted; the analysis guide
// hands an example to the prompt box. Every test has a tenant of its own.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { repoRoot } from "./lib/deps.mjs";
import { assertNoViolations } from "./lib/axe.mjs";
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
const VENTAS = "Ventas_2024-03.xlsx";
const QUESTION = "Total por Cliente en barras";

/** A signed-in page on the studio for a new user of a tenant of its own, with sales loaded. */
async function studioPage(prefix, { withData = true } = {}) {
  const { userName } = await newTenantUser(prefix);
  if (withData) {
    const bytes = readFileSync(join(repoRoot, "tests/e2e/fixtures", VENTAS));
    assert.equal(await loadThroughApi(userName, VENTAS, bytes), "COMPLETED");
  }
  const opened = await openPage();
  await signInThroughForm(opened.page, userName);
  await opened.page.waitForURL(`${appUrl}/dashboards`);
  await opened.page.getByRole("link", { name: "Studio" }).click();
  await opened.page.waitForURL(`${appUrl}/studio`);
  await opened.page.getByRole("heading", { name: "Studio", level: 1 }).waitFor();
  return { ...opened, userName };
}

const promptArea = (page) => page.locator("#promptArea");

/** Vega's SVG marks inside `scope`: present once a chart is really drawn. */
const drawnMarks = (scope) => scope.locator("[data-testid='vega-chart'] svg .role-mark");

async function ask(page, question) {
  await promptArea(page).fill(question);
  await page.getByRole("button", { name: "Generar gráficos" }).click();
}

describe("chart studio", () => {
  test("a question becomes a drawn chart that is saved, opened from the history and deleted", async () => {
    const { context, page, errors } = await studioPage("studio");
    try {
      await page.locator("[data-word='Virelant']").waitFor();
      await page
        .getByText("Describe lo que quieres ver y genera visualizaciones de tus datos.")
        .waitFor();
      await screenshot(page, "studio-first-visit");

      // Held in processing long enough to see the screen say so.
      await control("POST", "/charts", { holdMs: 4000 });
      await ask(page, QUESTION);
      await toastShown(page, "Gráficos en proceso");
      await page.getByText("Generando gráficos...").waitFor();
      assert.equal(await promptArea(page).inputValue(), "");

      const result = page.getByRole("region", { name: "Resultado" });
      await drawnMarks(result).first().waitFor({ timeout: 30_000 });
      assert.ok((await drawnMarks(result).count()) > 0);
      const chartCount = await result.getByTestId("vega-chart").count();
      await screenshot(page, "studio-result");

      await result.getByRole("button", { name: "Guardar" }).click();
      await result.getByRole("status").filter({ hasText: "Guardado" }).waitFor();
      await toastShown(page, "Gráficos guardados");

      const historyButton = page.getByRole("button", { name: "Gráficos guardados", exact: true });
      await historyButton.click();
      assert.equal(await historyButton.getAttribute("aria-expanded"), "true");
      const drawer = page.getByRole("dialog", { name: "Gráficos guardados" });
      const card = drawer.getByRole("article");
      await card.waitFor();
      const title = await card.getAttribute("aria-label");
      const countText = chartCount === 1 ? "1 gráfico" : `${chartCount} gráficos`;
      assert.ok((await card.textContent()).includes(`· ${countText} · `));
      await screenshot(page, "studio-history");
      await assertNoViolations(page, "the studio with the history drawer open");

      const view = card.getByRole("button", { name: "Ver" });
      await view.click();
      const viewer = page.getByRole("dialog", { name: title });
      await viewer.getByText(/^Guardado el /).waitFor();
      await drawnMarks(viewer).first().waitFor({ timeout: 20_000 });
      // One chart shows large; several show at the default size, two to a row.
      const size = chartCount === 1 ? "large" : "default";
      assert.equal(await viewer.locator(`article[data-size='${size}']`).count(), chartCount);
      await screenshot(page, "studio-viewer");
      await assertNoViolations(page, "the saved-chart viewer");

      await page.keyboard.press("Escape");
      await viewer.waitFor({ state: "detached" });
      assert.ok(await drawer.isVisible(), "Escape in the viewer leaves the drawer open");
      assert.equal(await view.evaluate((button) => button === document.activeElement), true);

      await card.getByRole("button", { name: `Eliminar "${title}"` }).click();
      await card.getByRole("group", { name: "Confirmar eliminación" }).waitFor();
      await card.getByRole("button", { name: "Sí, eliminar" }).click();
      await drawer.getByText("Todavía no guardaste gráficos").waitFor();

      await page.keyboard.press("Escape");
      await drawer.waitFor({ state: "detached" });
      assert.equal(
        await historyButton.evaluate((button) => button === document.activeElement),
        true,
      );
      // The deleted result can be saved again.
      await result.getByRole("button", { name: "Guardar" }).waitFor();
      assert.deepEqual(errors, []);
    } finally {
      await control("POST", "/charts", { release: true });
      await context.close();
    }
  });

  test("an example of the analysis guide goes to the prompt box and becomes a chart", async () => {
    const { context, page, errors } = await studioPage("guia");
    try {
      const guideButton = page.getByRole("button", { name: "¿Qué puedo analizar? (nuevo)" });
      await page.getByText("Mira qué puedes analizar con tus datos").waitFor();
      await guideButton.click();
      const drawer = page.getByRole("dialog", { name: "¿Qué puedo analizar?" });
      const topics = drawer.getByRole("tablist", { name: "Temas que puedes analizar" });
      await topics.getByRole("tab", { name: /Ventas/ }).waitFor();
      await drawer.getByText("Se puede medir").waitFor();
      await drawer.getByText("Tiene fechas: puedes verlo por día, mes o año.").waitFor();
      await screenshot(page, "studio-guide");
      await assertNoViolations(page, "the studio with the guide drawer open");

      const example = drawer
        .locator("section", { hasText: "Prueba preguntar" })
        .getByRole("button")
        .first();
      const question = (await example.textContent()).trim();
      await example.click();
      await drawer.waitFor({ state: "detached" });
      assert.equal(await promptArea(page).inputValue(), question);
      assert.equal(
        await promptArea(page).evaluate((area) => area === document.activeElement),
        true,
      );
      // Once opened, the hint is gone, also after a reload.
      assert.equal(await page.getByText("Mira qué puedes analizar con tus datos").count(), 0);

      await page.getByRole("button", { name: "Generar gráficos" }).click();
      await toastShown(page, "Gráficos en proceso");
      const result = page.getByRole("region", { name: "Resultado" });
      await drawnMarks(result).first().waitFor({ timeout: 30_000 });

      await page.reload();
      await page.getByRole("button", { name: "¿Qué puedo analizar?", exact: true }).waitFor();
      assert.equal(await page.getByText("Mira qué puedes analizar con tus datos").count(), 0);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test("a tenant without data is sent to the loader from the guide", async () => {
    const { context, page } = await studioPage("sin-datos", { withData: false });
    try {
      await page.getByRole("button", { name: "¿Qué puedo analizar? (nuevo)" }).click();
      const drawer = page.getByRole("dialog", { name: "¿Qué puedo analizar?" });
      await drawer.getByText("Todavía no hay datos para analizar").waitFor();
      await drawer.getByRole("link", { name: "Cargar mi archivo" }).click();
      await page.waitForURL(`${appUrl}/loader/load-file`);
    } finally {
      await context.close();
    }
  });
});
