// Memory of the program in the signed-in states users spend their time in, each against a
// bare WebKitGTK view sampled just before it (PSS moves with whatever else shares the
// libraries, so every ratio is taken against a fresh baseline): a dashboard of 4 key figures
// and 8 charts, the studio holding ten charts, the schema designer holding the assistant's
// proposal, and the program after 30 navigations between the sections, in that order in one
// signed-in program. The dashboard and the studio are read twice: as they open (only the
// charts on screen or near it are drawn) and after each chart was brought into view in
// turn and the screen went back to its top. Both the program and the bare view prefer
// reduced motion here (the setting of a user who turned animations off), so what is
// measured is what the screens hold, not what their transitions draw meanwhile. The
// interface is built with the test hooks, through which the studio's
// ten results are handed over (as accepted job outcomes add them) and the designer's schema
// is made.
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { openSignedIn } from "../../tests/e2e/host/lib/app.mjs";
import { buildInterfaceFor } from "../../tests/e2e/host/lib/interface.mjs";
import { startStandIn } from "../../tests/e2e/lib/standIn.mjs";
import { childrenOf, median, sleep, treePssKiB } from "./process.mjs";
import { call, loadSales } from "./standInCalls.mjs";
import { salesWorkbook } from "./workbook.mjs";
import { withReducedMotion } from "./reducedMotion.mjs";
import { PAINT_EACH_CHART } from "../../tests/e2e/lib/charts.mjs";

const ROUNDS = 3;
const CHARTS = 8;
// How long a state is left to settle before its memory is read.
const SETTLE_MS = 4000;
const SECTIONS = [
  "/dashboards",
  "/studio",
  "/loader/load-file",
  "/loader/design",
  "/account",
];

// The program's PSS with its web processes: everything below the driver but the driver.
function programPssMB(driver) {
  return (
    childrenOf(driver.proc.pid).reduce((sum, pid) => sum + treePssKiB(pid), 0) /
    1024
  );
}

const go = (session, path) =>
  session.run(`window.history.pushState({}, "", ${JSON.stringify(path)});
               window.dispatchEvent(new PopStateEvent("popstate")); return null;`);

// The screen's `count` chart areas are laid out and every one on screen or near it (the
// only ones drawn) is painted.
async function openScreenPainted(session, count) {
  await session.waitFor(
    `const areas = [...document.querySelectorAll("[data-drawn]")];
     const near = areas.filter((a) => a.dataset.drawn === "true");
     return areas.length >= ${count} && near.length > 0 && near.every((a) => a.querySelector("svg .role-mark"));`,
    { timeoutMs: 60_000 },
  );
}

// Each chart brought into view in turn, as a user scrolling through reads them; then the
// screen goes back to its top.
async function paintEachChart(session, count) {
  const shown = (await session.run(PAINT_EACH_CHART, count)).value;
  if (shown.painted !== count) throw new Error(`${shown.painted} of ${count} charts painted`);
}

async function dashboardOpened(session, id) {
  await go(session, `/dashboards/${encodeURIComponent(id)}`);
  await openScreenPainted(session, CHARTS);
}

// A 50-bar chart as the stand-in writes them (Vega-Lite v6, the data inline).
const barChart = (n) => ({
  $schema: "https://vega.github.io/schema/vega-lite/v6.json",
  width: "container",
  height: 280,
  data: {
    values: Array.from({ length: 50 }, (_, i) => ({
      producto: `Producto ${String(i + 1).padStart(2, "0")}`,
      total: 100 + ((i * 37 + n * 11) % 90) * 11,
    })),
  },
  mark: "bar",
  encoding: {
    x: { field: "producto", type: "nominal", title: "Producto", sort: "-y" },
    y: { field: "total", type: "quantitative", title: "Total (suma)" },
  },
});

async function studioWithTenCharts(session) {
  await go(session, "/studio");
  await session.waitFor(
    `return location.pathname === "/studio" && window.__virelantTestHooks?.studioAtoms !== undefined;`,
    {
      timeoutMs: 30_000,
    },
  );
  const specs = Array.from({ length: 10 }, (_, n) => barChart(n));
  await session.run(
    `const [specs] = arguments;
     const { store, studioAtoms: a } = window.__virelantTestHooks;
     store.set(a.chartBlocksAtom, specs.map((spec, n) => ({
       id: "bench-" + n, data: { reply: "", charts: [{ title: "Gráfico " + (n + 1), spec }] } })));
     store.set(a.generationStatusAtom, "completed");
     return null;`,
    specs,
  );
  await openScreenPainted(session, 10);
}

async function clickButton(session, name, scope = "body") {
  await session.waitFor(
    `const root = document.querySelector(${JSON.stringify(scope)});
     const button = root && [...root.querySelectorAll("button, a")].find((b) =>
       (b.getAttribute("aria-label") ?? b.textContent).trim() === ${JSON.stringify(name)} && !b.disabled);
     if (!button) return false;
     button.click();
     return true;`,
    { timeoutMs: 30_000 },
  );
}

// The designer on a schema of its own, the assistant asked for a proposal until the
// proposal is ready to review.
async function designerWithProposal(session, round) {
  const name = `Tienda ${round}`;
  await session.run(
    `const { registry } = window.__virelantTestHooks;
     await registry.nodesBucket.saveSchema({
       name: ${JSON.stringify(name)}, nodes: [], edges: [], cloudStatus: "draft", aiReplies: [],
     });
     return null;`,
  );
  await go(session, "/loader/design");
  await clickButton(session, name);
  await clickButton(session, "IA");
  const panel = '[data-testid="assistant-panel"]';
  await session.type(
    `${panel} input`,
    "Quiero registrar las ventas de mis productos a mis clientes",
  );
  await clickButton(session, "Enviar", panel);
  await session.waitFor(
    `return document.querySelector('${panel}')?.textContent.includes("Esquema propuesto listo para revisar.");`,
    { timeoutMs: 60_000 },
  );
}

async function thirtyNavigations(session, id) {
  const stops = [...SECTIONS, `/dashboards/${encodeURIComponent(id)}`];
  for (let i = 0; i < 30; i++) {
    const path = stops[i % stops.length];
    await go(session, path);
    await session.waitFor(
      `return location.pathname === ${JSON.stringify(path)} && document.querySelector("main")?.childElementCount > 0;`,
      { timeoutMs: 30_000 },
    );
    await sleep(300);
  }
}

/**
 * `bareMB()` starts the bare view, reads its PSS after the same settling time and stops it.
 * Answers the table's rows.
 */
export async function signedInMemory(bareMB) {
  const dir = mkdtempSync(join(tmpdir(), "virelant-bench-signed-in-"));
  const standIn = await startStandIn({ args: ["--job-delay-ms", "0"] });
  try {
    const { accessToken } = await standIn.control("POST", "/token", {
      userName: "@ana",
    });
    await loadSales(standIn, accessToken, salesWorkbook(10_000));
    const { id } = await call(
      standIn,
      accessToken,
      "POST",
      "/dashboard/instances",
      {
        templateSlug: "resumen-ventas",
        name: "",
      },
    );
    const assets = await buildInterfaceFor(standIn.baseUrl, join(dir, "dist"), {
      testHooks: true,
    });
    const dashboard = { program: [], bare: [] };
    const dashboardRead = { program: [], bare: [] };
    const studio = { program: [], bare: [] };
    const studioRead = { program: [], bare: [] };
    const designer = { program: [], bare: [] };
    const navigated = { program: [], bare: [] };
    await withReducedMotion(dir, async () => {
    for (let round = 0; round < ROUNDS; round++) {
      const home = join(dir, `home-${round}`);
      mkdirSync(home);
      // The baseline runs alone, just before the program: beside a running program the
      // libraries both map would be shared and both readings would shrink.
      const bare = await bareMB();
      dashboard.bare.push(bare);
      dashboardRead.bare.push(bare);
      studio.bare.push(bare);
      studioRead.bare.push(bare);
      designer.bare.push(bare);
      navigated.bare.push(bare);
      const program = await openSignedIn(assets, home);
      try {
        const reduced = await program.session.run(`return matchMedia("(prefers-reduced-motion: reduce)").matches;`);
        if (reduced.value !== true) throw new Error("the program does not prefer reduced motion");
        await dashboardOpened(program.session, id);
        await sleep(SETTLE_MS);
        dashboard.program.push(programPssMB(program.session.driver));
        await paintEachChart(program.session, CHARTS);
        await sleep(SETTLE_MS);
        dashboardRead.program.push(programPssMB(program.session.driver));
        await studioWithTenCharts(program.session);
        await sleep(SETTLE_MS);
        studio.program.push(programPssMB(program.session.driver));
        await paintEachChart(program.session, 10);
        await sleep(SETTLE_MS);
        studioRead.program.push(programPssMB(program.session.driver));
        await designerWithProposal(program.session, round);
        await sleep(SETTLE_MS);
        designer.program.push(programPssMB(program.session.driver));
        await thirtyNavigations(program.session, id);
        await sleep(SETTLE_MS);
        navigated.program.push(programPssMB(program.session.driver));
      } finally {
        await program.close();
      }
    }
    });
    const row = (label, { program, bare }, goal) => {
      const p = median(program);
      const b = median(bare);
      return [
        `${label} (median of ${ROUNDS}; reduced motion)`,
        `${p.toFixed(0)} MB`,
        `${b.toFixed(0)} MB`,
        `${(p / b).toFixed(2)} ×`,
        goal,
      ];
    };
    return [
      row(
        `memory, PSS with the web processes, "Tableros" dashboard of 4 key figures and ${CHARTS} charts on 10,000 rows, signed in, ${SETTLE_MS / 1000} s after the charts on screen or near it painted`,
        dashboard,
        "≤ 1.3 ×",
      ),
      row(
        `the same dashboard ${SETTLE_MS / 1000} s after every chart was brought into view in turn and the screen went back to its top`,
        dashboardRead,
        "(scrolled through)",
      ),
      row(
        `memory, PSS with the web processes, the studio holding 10 charts (50 bars each), after the dashboard, ${SETTLE_MS / 1000} s after the charts on screen or near it painted`,
        studio,
        "≤ 1.4 ×",
      ),
      row(
        `the same studio ${SETTLE_MS / 1000} s after every chart was brought into view in turn and the screen went back to its top`,
        studioRead,
        "(scrolled through)",
      ),
      row(
        `memory, PSS with the web processes, the schema designer holding the assistant's proposal, after the studio, ${SETTLE_MS / 1000} s after the proposal was ready`,
        designer,
        "≤ 1.4 ×",
      ),
      row(
        `memory, PSS with the web processes, after 30 navigations between the sections, ${SETTLE_MS / 1000} s after the last`,
        navigated,
        "≤ 1.5 ×",
      ),
    ];
  } finally {
    await standIn.stop();
    rmSync(dir, { recursive: true, force: true });
  }
}
