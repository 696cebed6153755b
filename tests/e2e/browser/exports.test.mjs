// Exports in a plain browser: every chart's "Exportar" menu downloads its image (PNG at
// twice the drawn size, SVG at the drawn size) and its data (CSV and a workbook whose rows
// are the chart's own), shows its specification and offers no outside editor; the
// dashboard's "Exportar" downloads the whole dashboard as a PDF whose pages hold its name,
// its key figures and every chart title.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { repoRoot } from "./lib/deps.mjs";
import { appUrl, browserForFile, screenshot, signInThroughForm } from "./lib/harness.mjs";
import { apiAs, loadThroughApi, newTenantUser } from "./lib/standInApi.mjs";
import { csvRows, pdfPages, pngSize, svgSize, zipEntries } from "../lib/exportedFiles.mjs";
import { decodePng } from "../host/lib/png.mjs";
import { PAINT_EACH_CHART } from "../lib/charts.mjs";

/** The colour of an image's top left pixel. */
function cornerPixel(bytes) {
  return decodePng(bytes).at(0, 0);
}

const openPage = browserForFile();
// With screenshots asked for, the exported files are kept beside them for a look.
const keptDir = process.env.E2E_SCREENSHOTS_DIR
  ? join(process.env.E2E_SCREENSHOTS_DIR, "exports")
  : "";

async function keep(download) {
  if (keptDir) await download.saveAs(join(keptDir, download.suggestedFilename()));
  return download;
}
const NAME = "Ventas exportadas";
const esCO = (value) => new Intl.NumberFormat("es-CO", { maximumFractionDigits: 2 }).format(value);

let opened;
let widgets;

before(async () => {
  const { userName } = await newTenantUser("exportar");
  const bytes = readFileSync(join(repoRoot, "tests/e2e/fixtures/Ventas_2024-03.xlsx"));
  assert.equal(await loadThroughApi(userName, "Ventas_2024-03.xlsx", bytes), "COMPLETED");
  const api = await apiAs(userName);
  const instance = await api("POST", "/dashboard/instances", {
    templateSlug: "resumen-ventas",
    name: NAME,
  });
  ({ widgets } = await api("POST", `/dashboard/instances/${instance.id}/render`));
  opened = await openPage({ acceptDownloads: true, viewport: { width: 1440, height: 900 } });
  await signInThroughForm(opened.page, userName);
  await opened.page.waitForURL(`${appUrl}/dashboards`);
  await opened.page.goto(`${appUrl}/dashboards/${encodeURIComponent(instance.id)}`);
  // Charts are drawn near the screen only: each is brought into view once.
  const charts = widgets.filter((w) => w.type !== "kpi" && w.spec).length;
  const shown = await opened.page.evaluate(
    `(async function () { ${PAINT_EACH_CHART} }).apply(null, [${charts}])`,
  );
  assert.equal(shown.painted, charts);
});

after(async () => {
  await opened?.context.close();
});

/** Picks `item` in the "Exportar" menu of `widget` and answers the download's name and bytes. */
async function exportFromChart(widget, item) {
  const { page } = opened;
  const cell = page.locator(`[data-widget="${widget.id}"]`);
  await cell.getByRole("button", { name: "Exportar" }).click();
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.getByRole("menuitem", { name: item }).click(),
  ]);
  await keep(download);
  return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

/** The size the chart's SVG is drawn at on screen. */
async function drawnSize(widget) {
  const cell = opened.page.locator(`[data-widget="${widget.id}"]`);
  await cell.scrollIntoViewIfNeeded();
  const marks = cell.locator("[data-testid='vega-chart'] svg .role-mark").first();
  await marks.waitFor({ state: "attached" });
  return cell
    .locator("[data-testid='vega-chart'] svg")
    .first()
    .evaluate((svg) => ({
      width: Number(svg.getAttribute("width")),
      height: Number(svg.getAttribute("height")),
    }));
}

const chartWidgets = () => widgets.filter((w) => w.type !== "kpi" && w.spec);

describe("a chart's Exportar menu", () => {
  test("offers the images, the data and the specification, and no outside editor", async () => {
    const { page } = opened;
    const chart = chartWidgets()[0];
    await page
      .locator(`[data-widget="${chart.id}"]`)
      .getByRole("button", { name: "Exportar" })
      .click();
    const items = await page.getByRole("menuitem").allTextContents();
    assert.deepEqual(
      items.map((t) => t.trim()),
      [
        "Imagen PNG",
        "Imagen SVG",
        "Fondo blanco",
        "Datos CSV",
        "Datos Excel",
        "Ver especificación",
      ],
    );
    assert.equal(await page.getByText(/Vega Editor|Save as PNG/).count(), 0);
    await screenshot(page, "export-chart-menu");
    await page.getByRole("menuitem", { name: "Ver especificación" }).click();
    const shown = JSON.parse(await page.getByTestId("chart-spec").textContent());
    assert.deepEqual(shown, chart.spec);
    await page.getByRole("button", { name: "Cerrar" }).click();
    await page.getByTestId("chart-spec").waitFor({ state: "detached" });
  });

  test("downloads a PNG at twice the drawn size and an SVG at the drawn size, named after the title", async () => {
    const chart = chartWidgets()[0];
    const size = await drawnSize(chart);
    const png = await exportFromChart(chart, "Imagen PNG");
    assert.equal(png.name, `${chart.title}.png`);
    assert.deepEqual(pngSize(png.bytes), { width: size.width * 2, height: size.height * 2 });
    const svg = await exportFromChart(chart, "Imagen SVG");
    assert.equal(svg.name, `${chart.title}.svg`);
    assert.deepEqual(svgSize(svg.bytes.toString("utf8")), size);
    // The dark image is the background the user sees.
    assert.deepEqual(cornerPixel(png.bytes), [0, 0, 0]);
  });

  test("draws the PNG on white when asked, and remembers the choice", async () => {
    const { page } = opened;
    const chart = chartWidgets()[1];
    const cell = page.locator(`[data-widget="${chart.id}"]`);
    await cell.getByRole("button", { name: "Exportar" }).click();
    await page.getByRole("menuitem", { name: "Fondo blanco", exact: true }).click();
    const size = await drawnSize(chart);
    const png = await exportFromChart(chart, "Imagen PNG");
    assert.deepEqual(pngSize(png.bytes), { width: size.width * 2, height: size.height * 2 });
    assert.deepEqual(cornerPixel(png.bytes), [255, 255, 255]);
    await cell.getByRole("button", { name: "Exportar" }).click();
    await page.getByRole("menuitem", { name: "Fondo blanco (activado)" }).click();
    await cell.getByRole("button", { name: "Exportar" }).click();
    await page.getByRole("menuitem", { name: "Fondo blanco", exact: true }).waitFor();
    await page.keyboard.press("Escape");
  });

  test("downloads each chart's own data as CSV and as a workbook", async () => {
    for (const chart of chartWidgets()) {
      const values = chart.spec.data.values;
      const csv = await exportFromChart(chart, "Datos CSV");
      assert.equal(csv.name, `${chart.title}.csv`);
      const [header, ...rows] = csvRows(csv.bytes.toString("utf8"));
      const titles = Object.values(chart.spec.encoding)
        .map((channel) => channel.title)
        .filter(Boolean);
      for (const title of titles) assert.ok(header.includes(title), `${title} in ${header}`);
      assert.equal(rows.length, values.length, chart.title);
      rows.forEach((row, i) => {
        const expected = Object.values(values[i]).map(String).sort();
        assert.deepEqual([...row].sort(), expected, `${chart.title}, row ${i + 1}`);
      });

      const xlsx = await exportFromChart(chart, "Datos Excel");
      assert.equal(xlsx.name, `${chart.title}.xlsx`);
      const sheet = zipEntries(xlsx.bytes).get("xl/worksheets/sheet1.xml");
      assert.equal((sheet.match(/<row /g) ?? []).length, values.length + 1, chart.title);
    }
  });
});

describe("the dashboard's Exportar menu", () => {
  test("downloads the whole dashboard as a PDF with its name, key figures and every chart title", async () => {
    const { page } = opened;
    await page.getByTestId("dashboard-export").click();
    await screenshot(page, "export-dashboard-menu");
    const [download] = await Promise.all([
      page.waitForEvent("download", { timeout: 60_000 }),
      page.getByRole("menuitem", { name: "PDF" }).click(),
    ]);
    await keep(download);
    assert.equal(download.suggestedFilename(), `${NAME}.pdf`);
    const text = pdfPages(await download.path()).join("\n");
    assert.match(text, new RegExp(NAME));
    assert.match(text, /Exportado el/);
    for (const figure of widgets.filter((w) => w.type === "kpi")) {
      assert.ok(text.includes(figure.title.toUpperCase()), figure.title);
      if (typeof figure.value === "number")
        assert.ok(text.includes(esCO(figure.value)), figure.title);
    }
    for (const chart of chartWidgets()) assert.ok(text.includes(chart.title), chart.title);
  });

  test("downloads the whole dashboard as one PNG 1280 pixels wide at twice the scale", async () => {
    const { page } = opened;
    await page.getByTestId("dashboard-export").click();
    const [download] = await Promise.all([
      page.waitForEvent("download", { timeout: 60_000 }),
      page.getByRole("menuitem", { name: "PNG" }).click(),
    ]);
    await keep(download);
    assert.equal(download.suggestedFilename(), `${NAME}.png`);
    const size = pngSize(readFileSync(await download.path()));
    assert.equal(size.width, 2560);
    assert.ok(size.height > 900 * 2, `${size.height}`);
  });
});
