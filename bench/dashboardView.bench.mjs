// Dashboards in the program's own web view: how long opening a dashboard takes, from the
// navigation to its view until every chart of it is painted (the instance and its render
// asked of the stand-in, key figures and charts laid out, Vega drawing each chart under
// the page's content security policy, in WebKitGTK). The dashboard is made from the
// template with the most widgets, over a sales entity of 100,000 rows.
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { openSignedIn } from "../tests/e2e/host/lib/app.mjs";
import { buildInterfaceFor } from "../tests/e2e/host/lib/interface.mjs";
import { startStandIn } from "../tests/e2e/lib/standIn.mjs";
import { median } from "./lib/process.mjs";
import { call, loadSales } from "./lib/standInCalls.mjs";

const ROWS = 100_000;
const ROUNDS = 9;

/**
 * Milliseconds from the navigation to the dashboard's address until `charts` charts show
 * painted marks and two animation frames have passed. The router follows history changes.
 */
const OPEN_SCRIPT = `
  const [path, charts] = arguments;
  const t0 = performance.now();
  window.history.pushState({}, "", path);
  window.dispatchEvent(new PopStateEvent("popstate"));
  await new Promise((done, fail) => {
    const limit = setTimeout(() => fail(new Error("the dashboard was not drawn")), 20000);
    const look = () => {
      const painted = [...document.querySelectorAll("[data-testid='vega-chart']")].filter((c) =>
        c.querySelector("svg .role-mark"),
      );
      if (painted.length >= charts) {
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

/** The template of the most widgets the sales entity makes ready, as a new instance. */
async function richestDashboard(standIn, token) {
  const { suggestions } = await call(
    standIn,
    token,
    "GET",
    "/dashboard/suggestions",
  );
  let best = null;
  for (const { template, status } of suggestions) {
    if (status !== "READY") continue;
    const instance = await call(
      standIn,
      token,
      "POST",
      "/dashboard/instances",
      {
        templateSlug: template.slug,
        name: template.name,
      },
    );
    const { widgets } = await call(
      standIn,
      token,
      "POST",
      `/dashboard/instances/${encodeURIComponent(instance.id)}/render`,
    );
    const charts = widgets.filter((w) => w.type !== "kpi" && w.spec).length;
    const figures = widgets.filter((w) => w.type === "kpi").length;
    if (best === null || charts + figures > best.charts + best.figures) {
      best = { id: instance.id, charts, figures };
    }
  }
  if (best === null)
    throw new Error("no dashboard template is ready on the sales entity");
  return best;
}

export async function run() {
  const dir = mkdtempSync(join(tmpdir(), "virelant-bench-dashboards-"));
  const standIn = await startStandIn({ args: ["--job-delay-ms", "0"] });
  try {
    const { accessToken } = await standIn.control("POST", "/token", {
      userName: "@ana",
    });
    await loadSales(standIn, accessToken, ROWS);
    const dashboard = await richestDashboard(standIn, accessToken);
    const assets = await buildInterfaceFor(standIn.baseUrl, join(dir, "dist"));
    mkdirSync(join(dir, "home"));
    const program = await openSignedIn(assets, join(dir, "home"));
    try {
      const s = program.session;
      const path = `/dashboards/${encodeURIComponent(dashboard.id)}`;
      // The first opening loads and compiles the renderer's code: left out, as only a
      // session's first chart pays for it.
      const open = async () => {
        const out = await s.run(OPEN_SCRIPT, path, dashboard.charts);
        if (out.error !== undefined)
          throw new Error(`opening failed: ${out.error}`);
        await backToList(s);
        return out.value;
      };
      await open();
      const times = [];
      for (let i = 0; i < ROUNDS; i++) times.push(await open());
      return [
        [
          `dashboards: ${dashboard.figures} key figures and ${dashboard.charts} charts on ${ROWS.toLocaleString("en")} rows, open to all charts painted in the program's web view (median of ${ROUNDS})`,
          `${Math.round(median(times))} ms`,
          "",
          "",
          "< 1 s",
        ],
      ];
    } finally {
      await program.close();
    }
  } finally {
    await standIn.stop();
    rmSync(dir, { recursive: true, force: true });
  }
}
