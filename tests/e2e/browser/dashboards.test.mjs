// Dashboards in a plain browser against the stand-in: the suggestions say what a tenant's
// data allows, a ready template becomes a dashboard whose key figures match the workbook and
// whose charts Vega draws, and the dashboard is made the main one and deleted; key-figure
// cards keep their own height beside a chart and their figures fit them, at the smallest
// window and a common one. Every test has a tenant of its own.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { repoRoot } from "./lib/deps.mjs";
import { assertNoViolations } from "./lib/axe.mjs";
import {
  appUrl,
  browserForFile,
  screenshot,
  signInThroughForm,
  standInUrl,
  toastShown,
} from "./lib/harness.mjs";
import { apiAs, apiSignIn, loadThroughApi, newTenantUser } from "./lib/standInApi.mjs";
import { PAINT_EACH_CHART } from "../lib/charts.mjs";

const openPage = browserForFile();
const VENTAS = "Ventas_2024-03.xlsx";

/** The rows of the CSV the sales workbook was made from, as objects keyed by header. */
function salesRows() {
  const [header, ...lines] = readFileSync(
    join(repoRoot, "tests/e2e/fixtures/sources/Ventas_2024-03.csv"),
    "utf8",
  )
    .trim()
    .split("\n")
    .map((line) => line.split(","));
  return lines.map((cells) => Object.fromEntries(header.map((name, i) => [name, cells[i]])));
}

/** A number as the key figures show it: es-CO, at most two decimals. */
const esCO = (value) => new Intl.NumberFormat("es-CO", { maximumFractionDigits: 2 }).format(value);

/** A signed-in page on the dashboards list for a new user of a tenant of its own. */
async function dashboardsPage(prefix, { withData }) {
  const { userName } = await newTenantUser(prefix);
  if (withData) {
    const bytes = readFileSync(join(repoRoot, "tests/e2e/fixtures", VENTAS));
    assert.equal(await loadThroughApi(userName, VENTAS, bytes), "COMPLETED");
  }
  const opened = await openPage();
  await signInThroughForm(opened.page, userName);
  await opened.page.waitForURL(`${appUrl}/dashboards`);
  await opened.page.getByRole("heading", { name: "Tableros", level: 1 }).waitFor();
  return { ...opened, userName };
}

const suggestionCard = (page, name) => page.getByRole("article").filter({ hasText: name });
const drawnCharts = (page) =>
  page.locator("[data-testid='vega-chart']").filter({ has: page.locator("svg .role-mark") });

describe("dashboards", () => {
  test("without data every suggestion says it is not available and cannot be used", async () => {
    const { context, page, errors } = await dashboardsPage("tab-vacio", { withData: false });
    try {
      const card = suggestionCard(page, "Resumen de ventas");
      await card.getByText("No disponible").waitFor();
      assert.equal(await card.getByRole("button", { name: "Usar plantilla" }).isDisabled(), true);
      await page
        .getByText("Todavía no has creado ningún tablero. Elige una plantilla para empezar.")
        .waitFor();
      await screenshot(page, "dashboards-no-data");
      await assertNoViolations(page, "the dashboards list without data");
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test("a ready template becomes a dashboard with the workbook's figures, made main and deleted", async () => {
    const { context, page, errors, userName } = await dashboardsPage("tab-ventas", {
      withData: true,
    });
    try {
      const card = suggestionCard(page, "Resumen de ventas");
      await card.getByText("Listo").waitFor();
      await screenshot(page, "dashboards-ready");
      await card.getByRole("button", { name: "Usar plantilla" }).click();

      const dialog = page.getByRole("dialog", { name: /Crear tablero/ });
      const name = dialog.getByLabel("Nombre del tablero");
      assert.equal(await name.inputValue(), "Resumen de ventas");
      await name.fill("x".repeat(121));
      await dialog.getByRole("button", { name: "Crear tablero" }).click();
      await dialog.getByText("Too big: expected string to have <=120 characters").waitFor();
      await screenshot(page, "dashboards-long-name");

      await name.fill("  Ventas de marzo  ");
      await dialog.getByRole("button", { name: "Crear tablero" }).click();
      await toastShown(page, "Tablero creado");
      await page.waitForURL(new RegExp(`${appUrl}/dashboards/[^/]+$`));
      const id = decodeURIComponent(new URL(page.url()).pathname.split("/").pop());
      await page.getByRole("heading", { name: "Ventas de marzo" }).waitFor();

      // Every chart the stand-in rendered with a spec is drawn.
      const { token } = await apiSignIn(userName);
      const rendered = await fetch(
        `${standInUrl}/dashboard/instances/${encodeURIComponent(id)}/render`,
        { method: "POST", headers: { Authorization: `Bearer ${token}` } },
      ).then((r) => r.json());
      const charts = rendered.widgets.filter((w) => w.type !== "kpi" && w.spec);
      assert.ok(charts.length > 0);
      const shown = await page.evaluate(
        `(async function () { ${PAINT_EACH_CHART} }).apply(null, [${charts.length}])`,
      );
      assert.equal(shown.areas, charts.length);
      assert.equal(shown.painted, charts.length);
      assert.ok((await drawnCharts(page).count()) > 0);

      // Key figures, computed here from the file the workbook was made from.
      const rows = salesRows();
      const total = rows.reduce((sum, row) => sum + Number(row.Total), 0);
      const figure = (title) => page.getByRole("article").filter({ hasText: title });
      await figure("Ventas totales")
        .getByText(`$${esCO(total)}`, { exact: true })
        .waitFor();
      await figure("Operaciones").getByText(esCO(rows.length), { exact: true }).waitFor();
      await figure("Ticket promedio")
        .getByText(`$${esCO(total / rows.length)}`, { exact: true })
        .waitFor();
      await screenshot(page, "dashboards-view");
      await assertNoViolations(page, "the dashboard view");

      await page.getByRole("button", { name: "Marcar como principal" }).click();
      await toastShown(page, "Marcado como principal");
      const preference = await fetch(`${standInUrl}/dashboard/preferences/default`, {
        headers: { Authorization: `Bearer ${token}` },
      }).then((r) => r.json());
      assert.equal(preference.instanceId, id);

      await page.getByRole("button", { name: "Volver a plantillas" }).click();
      await page.waitForURL(`${appUrl}/dashboards`);
      await page.getByText("Ventas de marzo").waitFor();
      await page.getByRole("button", { name: "Ver tablero" }).click();
      await page.waitForURL(`${appUrl}/dashboards/${encodeURIComponent(id)}`);
      await page.getByRole("button", { name: "Eliminar tablero" }).click();
      await toastShown(page, "Tablero eliminado");
      await page.waitForURL(`${appUrl}/dashboards`);
      await page
        .getByText("Todavía no has creado ningún tablero. Elige una plantilla para empezar.")
        .waitFor();
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test("key figures keep their own height beside a chart and their figures fit their cards", async () => {
    const { context, page, errors, userName } = await dashboardsPage("tab-cifras", {
      withData: false,
    });
    try {
      const api = await apiAs(userName);
      const { id } = await api("POST", "/dashboard/instances", {
        templateSlug: "resumen-ventas",
        name: "Cifras largas",
      });
      // The layout under test is the page's: the render answers widgets of known sizes, the
      // largest figure a sample of two years reaches, and key figures sharing a row with a chart.
      const figure = (id, title, value, format, trend) => ({
        id,
        type: "kpi",
        title,
        value,
        format,
        width: 3,
        height: 2,
        ...(trend === undefined ? {} : { trend, trendLabel: "vs. noviembre 2026" }),
      });
      const widgets = [
        figure("total", "Ventas totales · diciembre 2026", 5264012.16, "currency", 12.3),
        figure("operaciones", "Operaciones · diciembre 2026", 128450, "number", -4.5),
        figure("ticket", "Ticket promedio · diciembre 2026", 40981.45, "currency", 0),
        figure("maximo", "Venta más alta · diciembre 2026", 11160, "currency", 1.2),
        figure("registros", "Registros", 1234567, "number"),
        figure("categorias", "Categorías", 10, "number"),
        {
          id: "grafico",
          type: "bar",
          title: "Importe por Categoría",
          width: 6,
          height: 8,
          spec: {
            $schema: "https://vega.github.io/schema/vega-lite/v6.json",
            width: "container",
            height: 210,
            data: {
              values: [
                { grupo: "A", valor: 3 },
                { grupo: "B", valor: 5 },
              ],
            },
            mark: "bar",
            encoding: {
              x: { field: "grupo", type: "nominal" },
              y: { field: "valor", type: "quantitative" },
            },
          },
        },
      ];
      await page.route(`**/dashboard/instances/${encodeURIComponent(id)}/render`, (route) =>
        route.fulfill({ json: { widgets } }),
      );
      await page.goto(`${appUrl}/dashboards/${encodeURIComponent(id)}`);
      await page.getByRole("heading", { name: "Cifras largas" }).waitFor();
      await page.locator("[data-widget='grafico'] svg .role-mark").first().waitFor();

      for (const [width, height] of [
        [1024, 768],
        [1440, 900],
      ]) {
        await page.setViewportSize({ width, height });
        await page.waitForTimeout(300);
        const measured = await page.evaluate(() =>
          [...document.querySelectorAll("[data-widget]")].map((cell) => {
            const card = cell.firstElementChild.getBoundingClientRect();
            const value = cell.querySelector("[data-figure-value]");
            const padding = value
              ? parseFloat(getComputedStyle(cell.firstElementChild).paddingRight)
              : 0;
            return {
              id: cell.dataset.widget,
              top: card.top,
              height: card.height,
              cardRight: card.right - padding,
              cardLeft: card.left + padding,
              valueRight: value?.getBoundingClientRect().right ?? null,
              valueLeft: value?.getBoundingClientRect().left ?? null,
              overflows: value ? value.scrollWidth > value.clientWidth : false,
            };
          }),
        );
        const at = Object.fromEntries(measured.map((m) => [m.id, m]));
        const where = `${width}×${height}`;
        await screenshot(page, `dashboards-key-figures-${width}x${height}`);
        for (const m of measured.filter((m) => m.valueRight !== null)) {
          assert.ok(m.valueRight <= m.cardRight + 0.5, `${where} ${m.id}: ${JSON.stringify(m)}`);
          assert.ok(m.valueLeft >= m.cardLeft - 0.5, `${where} ${m.id}: ${JSON.stringify(m)}`);
          assert.equal(m.overflows, false, `${where} ${m.id}`);
        }
        // The two figures beside the chart share its row but not its height.
        assert.equal(at.registros.top, at.grafico.top, where);
        assert.ok(at.registros.height < at.grafico.height / 1.5, `${where}: ${JSON.stringify(at)}`);
        // Cards of a row match, with and without a trend.
        assert.ok(
          Math.abs(at.registros.height - at.total.height) <= 1,
          `${where}: ${JSON.stringify(at)}`,
        );
        assert.ok(Math.abs(at.categorias.height - at.registros.height) <= 1, where);
      }
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});
