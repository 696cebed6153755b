// Dashboards over a 100,000-row sales entity, with the richest template ("Resumen de
// ventas": 4 key figures and 8 charts): how long the stand-in takes to render it, from the
// request to the answer with every widget computed from the loaded data; and how long the
// program's own web view takes to open it, from the navigation to its address until every
// chart on screen or near it (the only ones drawn) is painted (instance and render asked of the stand-in, the grid laid out, Vega
// drawing each chart under the page's content security policy, in WebKitGTK).
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { openSignedIn } from "../tests/e2e/host/lib/app.mjs";
import { buildInterfaceFor } from "../tests/e2e/host/lib/interface.mjs";
import { startStandIn } from "../tests/e2e/lib/standIn.mjs";
import { median } from "./lib/process.mjs";
import { call, loadSales } from "./lib/standInCalls.mjs";
import { salesWorkbook } from "./lib/workbook.mjs";

const ROWS = 100_000;
const ROUNDS = 9;
const TEMPLATE = "resumen-ventas";
const FIGURES = 4;
const CHARTS = 8;
const rowsText = ROWS.toLocaleString("en");

/** Milliseconds of one render; fails unless every widget came out drawn. */
async function timeRender(standIn, token, id) {
  const t0 = performance.now();
  const { widgets } = await call(
    standIn,
    token,
    "POST",
    `/dashboard/instances/${id}/render`,
  );
  const elapsed = performance.now() - t0;
  const kpis = widgets.filter((w) => w.type === "kpi");
  const charts = widgets.filter((w) => w.type !== "kpi");
  if (kpis.length !== FIGURES || charts.length !== CHARTS)
    throw new Error(`${kpis.length} key figures and ${charts.length} charts`);
  const empty = widgets.filter((w) =>
    w.type === "kpi" ? w.value === null : w.spec === null,
  );
  if (empty.length > 0)
    throw new Error(`left empty: ${empty.map((w) => w.id).join(", ")}`);
  return elapsed;
}

async function renderOnStandIn(standIn, token, id) {
  await timeRender(standIn, token, id);
  const times = [];
  for (let i = 0; i < ROUNDS; i++)
    times.push(await timeRender(standIn, token, id));
  return [
    `dashboard render, ${FIGURES} key figures and ${CHARTS} charts on ${rowsText} rows (median of ${ROUNDS})`,
    `${Math.round(median(times))} ms`,
    "",
    "",
    "< 300 ms",
  ];
}

/**
 * Milliseconds from the navigation to the dashboard's address until its `charts` chart
 * areas are laid out, every one on screen or near it (the only ones drawn) shows painted
 * marks, and two animation frames have passed. The router follows history changes.
 */
const OPEN_SCRIPT = `
  const [path, charts] = arguments;
  const t0 = performance.now();
  window.history.pushState({}, "", path);
  window.dispatchEvent(new PopStateEvent("popstate"));
  await new Promise((done, fail) => {
    const limit = setTimeout(() => fail(new Error("the dashboard was not drawn")), 20000);
    const look = () => {
      const areas = [...document.querySelectorAll("[data-drawn]")];
      const near = areas.filter((a) => a.dataset.drawn === "true");
      if (areas.length >= charts && near.length > 0 && near.every((a) => a.querySelector("svg .role-mark"))) {
        clearTimeout(limit);
        done();
      } else setTimeout(look, 2);
    };
    look();
  });
  await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  return performance.now() - t0;`;

/** Leaves the dashboard for the list, so that every round opens it afresh. */
async function backToList(session) {
  await session.run(`window.history.pushState({}, "", "/dashboards");
                     window.dispatchEvent(new PopStateEvent("popstate"));`);
  await session.waitFor(
    `return document.querySelectorAll("[data-testid='vega-chart']").length === 0;`,
  );
}

async function openInProgram(standIn, id, dir) {
  const assets = await buildInterfaceFor(standIn.baseUrl, join(dir, "dist"));
  mkdirSync(join(dir, "home"));
  const program = await openSignedIn(assets, join(dir, "home"));
  try {
    const s = program.session;
    const path = `/dashboards/${encodeURIComponent(id)}`;
    const open = async () => {
      const out = await s.run(OPEN_SCRIPT, path, CHARTS);
      if (out.error !== undefined)
        throw new Error(`opening failed: ${out.error}`);
      await backToList(s);
      return out.value;
    };
    // The first opening loads and compiles the renderer's code: left out, as only a
    // session's first chart pays for it.
    await open();
    const times = [];
    for (let i = 0; i < ROUNDS; i++) times.push(await open());
    return [
      `dashboard view, ${FIGURES} key figures and ${CHARTS} charts on ${rowsText} rows, open to every chart near the screen painted in the program's web view (median of ${ROUNDS})`,
      `${Math.round(median(times))} ms`,
      "",
      "",
      "< 1 s",
    ];
  } finally {
    await program.close();
  }
}

export async function run() {
  const bytes = salesWorkbook(ROWS);
  const dir = mkdtempSync(join(tmpdir(), "virelant-bench-dashboards-"));
  const standIn = await startStandIn({ args: ["--job-delay-ms", "0"] });
  try {
    const { accessToken } = await standIn.control("POST", "/token", {
      userName: "@ana",
    });
    await loadSales(standIn, accessToken, bytes);
    const { id } = await call(
      standIn,
      accessToken,
      "POST",
      "/dashboard/instances",
      {
        templateSlug: TEMPLATE,
        name: "",
      },
    );
    return [
      await renderOnStandIn(standIn, accessToken, id),
      await openInProgram(standIn, id, dir),
    ];
  } finally {
    await standIn.stop();
    rmSync(dir, { recursive: true, force: true });
  }
}
