// Exports in the real program: the first export asks for a folder through the host's chooser
// and remembers it; a chart's PNG (twice its drawn size), SVG (its drawn size) and CSV (its
// own rows) and the dashboard's PDF (its name, key figures and every chart title on its
// pages) land in that folder under names made from the titles, never replacing a file, each
// with a notice naming the file.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  cpSync,
  existsSync,
  mkdirSync,
  readdirSync,
  readFileSync,
} from "node:fs";
import { join } from "node:path";
import { screenshot } from "./lib/app.mjs";
import { programSetup } from "./lib/programSetup.mjs";
import { repoRoot } from "./lib/webdriver.mjs";
import { loadWorkbook } from "./lib/workbooks.mjs";
import {
  csvRows,
  pdfPageCount,
  pdfPages,
  pngSize,
  svgSize,
} from "../lib/exportedFiles.mjs";
import { PAINT_EACH_CHART } from "../lib/charts.mjs";

const setup = programSetup(
  { args: ["--job-delay-ms", "300"] },
  { testHooks: true },
);
const NAME = "Ventas para exportar";
const esCO = (value) =>
  new Intl.NumberFormat("es-CO", { maximumFractionDigits: 2 }).format(value);

async function dashboardCall(token, method, path, body) {
  const response = await fetch(`${setup.standIn.baseUrl}/dashboard${path}`, {
    method,
    headers: {
      Authorization: `Bearer ${token}`,
      "Content-Type": "application/json",
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  assert.ok(response.ok, `${method} ${path}: ${response.status}`);
  return response.json();
}

/** Opens the menu behind `buttonCss` with a real click and picks the item reading `item`. */
async function pick(session, buttonCss, item) {
  await session.click(buttonCss);
  await session.waitFor(`
    const found = [...document.querySelectorAll('[role="menuitem"]')].find(
      (el) => el.textContent.trim() === ${JSON.stringify(item)});
    if (!found) return false;
    found.click();
    return true;`);
}

/** Waits until `folder` holds a file named `name` (and no temporary file) and answers its bytes. */
async function fileIn(session, folder, name) {
  await session.waitFor(
    `return await window.webshell.call("virelant.App.FileExists", ${JSON.stringify(join(folder, name))});`,
    { timeoutMs: 30_000 },
  );
  assert.deepEqual(
    readdirSync(folder).filter((f) => f.startsWith(".")),
    [],
  );
  return readFileSync(join(folder, name));
}

const noticeFor = (name, folder) => `
  return window.__virelantTestHooks.noticesShown.some((n) =>
    n.title === "Archivo exportado" && n.description === ${JSON.stringify(`${name} en ${folder}`)});`;

test("charts and the dashboard are exported into the folder chosen once, never overwriting", async () => {
  const token = await loadWorkbook(
    setup.standIn,
    "@ana",
    "Ventas_2024-03.xlsx",
    readFileSync(join(repoRoot, "tests/e2e/fixtures/Ventas_2024-03.xlsx")),
  );
  const instance = await dashboardCall(token, "POST", "/instances", {
    templateSlug: "resumen-ventas",
    name: NAME,
  });
  const { widgets } = await dashboardCall(
    token,
    "POST",
    `/instances/${instance.id}/render`,
  );
  const charts = widgets.filter((w) => w.type !== "kpi" && w.spec);
  const figures = widgets.filter((w) => w.type === "kpi");
  const chart = charts[0];
  const folder = setup.path("exportaciones");
  mkdirSync(folder);

  await setup.signedIn("@ana", async (s) => {
    await s.waitFor(`
      const open = document.querySelector('button[title="Ver tablero"], button[aria-label="Ver tablero"]');
      if (!open) return false;
      open.click();
      return true;`);
    // Charts are drawn near the screen only: each is brought into view once, then the
    // first (the one exported) is back on screen.
    const shown = (await s.run(PAINT_EACH_CHART, charts.length)).value;
    assert.equal(shown.painted, charts.length);
    await s.waitFor(
      `return document.querySelector('[data-widget="${chart.id}"] [data-testid="vega-chart"] svg .role-mark') !== null;`,
    );
    const drawn = (
      await s.run(
        `const svg = document.querySelector('[data-widget="${chart.id}"] [data-testid="vega-chart"] svg');
         return { width: Number(svg.getAttribute("width")), height: Number(svg.getAttribute("height")) };`,
      )
    ).value;
    const chartMenu = `[data-widget="${chart.id}"] [data-testid="chart-export"]`;

    // The first export asks for the folder.
    await s.run(
      `await window.webshell.call("webshell.automation.setFolderChoice", arguments[0]); return null;`,
      folder,
    );
    await pick(s, chartMenu, "Imagen PNG");
    const png = await fileIn(s, folder, `${chart.title}.png`);
    assert.deepEqual(pngSize(png), {
      width: drawn.width * 2,
      height: drawn.height * 2,
    });
    await s.waitFor(noticeFor(`${chart.title}.png`, folder));
    await screenshot(s, "export-host-notice");
    assert.equal(
      (
        await s.run(
          `return localStorage.getItem("sarnova.export.lastDirectory");`,
        )
      ).value,
      folder,
    );

    // Later exports go to the remembered folder: a chooser now would answer "cancelled".
    await s.run(
      `await window.webshell.call("webshell.automation.setFolderChoice", null); return null;`,
    );
    await pick(s, chartMenu, "Imagen SVG");
    const svg = await fileIn(s, folder, `${chart.title}.svg`);
    assert.deepEqual(svgSize(svg.toString("utf8")), drawn);

    await pick(s, chartMenu, "Imagen PNG");
    const again = await fileIn(s, folder, `${chart.title} (1).png`);
    assert.deepEqual(pngSize(again), pngSize(png));
    assert.deepEqual(readFileSync(join(folder, `${chart.title}.png`)), png);

    await pick(s, chartMenu, "Datos CSV");
    const [header, ...rows] = csvRows(
      (await fileIn(s, folder, `${chart.title}.csv`)).toString("utf8"),
    );
    const values = chart.spec.data.values;
    for (const channel of Object.values(chart.spec.encoding)) {
      if (channel.title)
        assert.ok(
          header.includes(channel.title),
          `${channel.title} in ${header}`,
        );
    }
    assert.deepEqual(
      rows.map((row) => [...row].sort()),
      values.map((row) => Object.values(row).map(String).sort()),
    );

    await pick(s, '[data-testid="dashboard-export"]', "PDF");
    await fileIn(s, folder, `${NAME}.pdf`);
    const pdf = join(folder, `${NAME}.pdf`);
    assert.ok(pdfPageCount(pdf) >= 1);
    const text = pdfPages(pdf).join("\n");
    assert.ok(text.includes(NAME), text);
    for (const figure of figures) {
      assert.ok(text.includes(figure.title.toUpperCase()), figure.title);
      if (typeof figure.value === "number")
        assert.ok(text.includes(esCO(figure.value)), figure.title);
    }
    for (const { title } of charts) assert.ok(text.includes(title), title);
    await s.waitFor(noticeFor(`${NAME}.pdf`, folder));
    assert.equal(existsSync(join(folder, `${NAME} (1).pdf`)), false);

    // Another folder, chosen from the chart's menu, takes the next exports.
    const other = setup.path("otra carpeta");
    mkdirSync(other);
    await s.run(
      `await window.webshell.call("webshell.automation.setFolderChoice", arguments[0]); return null;`,
      other,
    );
    await pick(s, chartMenu, "Cambiar carpeta…");
    await s.waitFor(
      `return localStorage.getItem("sarnova.export.lastDirectory") === ${JSON.stringify(other)};`,
    );
    await pick(s, chartMenu, "Datos Excel");
    const workbook = await fileIn(s, other, `${chart.title}.xlsx`);
    assert.deepEqual([...workbook.subarray(0, 4)], [0x50, 0x4b, 3, 4]);
    // With screenshots asked for, the exported files are kept beside them for a look.
    const kept = process.env.E2E_SCREENSHOTS_DIR;
    if (kept) cpSync(folder, join(kept, "exports-host"), { recursive: true });
  });
});
