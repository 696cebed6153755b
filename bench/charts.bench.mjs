// Chart studio: how long the stand-in's chart job takes on a big entity, from the request
// to the job's outcome (100,000 loaded rows, no pause between job states), and how long the
// program's own web view takes from a chart result to its painted SVG (a 1,000-point line
// chart and a 50-bar chart, drawn by the studio's chart card under the page's content
// security policy, in WebKitGTK).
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
const JOB_ROUNDS = 7;
const RENDER_ROUNDS = 9;
const REQUESTS = ["ventas por región en barras", "evolución del total por mes"];

/** Milliseconds from the request to the completed job, polled every 2 ms. */
async function timeJob(standIn, token, queryPrompt) {
  const t0 = performance.now();
  const { jobId } = await call(standIn, token, "POST", "/visualizer/charts", {
    queryPrompt,
  });
  for (;;) {
    const job = await call(
      standIn,
      token,
      "GET",
      `/visualizer/charts/jobs/${jobId}`,
    );
    if (job.status === "COMPLETED") {
      if (job.data.charts.length === 0)
        throw new Error(`no chart for "${queryPrompt}"`);
      return performance.now() - t0;
    }
    if (job.status === "FAILED")
      throw new Error(`"${queryPrompt}" failed: ${job.message}`);
    await new Promise((done) => setTimeout(done, 2));
  }
}

async function chartJobs() {
  const bytes = salesWorkbook(ROWS);
  const standIn = await startStandIn({ args: ["--job-delay-ms", "0"] });
  try {
    const { accessToken } = await standIn.control("POST", "/token", {
      userName: "@ana",
    });
    await loadSales(standIn, accessToken, bytes);
    const rows = [];
    for (const request of REQUESTS) {
      await timeJob(standIn, accessToken, request);
      const times = [];
      for (let i = 0; i < JOB_ROUNDS; i++)
        times.push(await timeJob(standIn, accessToken, request));
      rows.push([
        `chart job on ${ROWS.toLocaleString("en")} rows, "${request}" (median of ${JOB_ROUNDS})`,
        `${Math.round(median(times))} ms`,
        "",
        "",
        "< 500 ms",
      ]);
    }
    return rows;
  } finally {
    await standIn.stop();
  }
}

/** Charts as the stand-in writes them: Vega-Lite v6, the data inline, a fixed height. */
const CHARTS = {
  "1,000-point line chart": {
    marks: "svg .mark-line path",
    count: 1,
    spec: {
      $schema: "https://vega.github.io/schema/vega-lite/v6.json",
      width: "container",
      height: 280,
      data: {
        values: Array.from({ length: 1000 }, (_, i) => ({
          punto: i,
          valor: Math.round(1000 + 400 * Math.sin(i / 25) + (i % 7) * 13),
        })),
      },
      mark: "line",
      encoding: {
        x: { field: "punto", type: "quantitative", title: "Punto" },
        y: { field: "valor", type: "quantitative", title: "Valor" },
      },
    },
  },
  "50-bar chart": {
    marks: "svg .mark-rect path",
    count: 50,
    spec: {
      $schema: "https://vega.github.io/schema/vega-lite/v6.json",
      width: "container",
      height: 280,
      data: {
        values: Array.from({ length: 50 }, (_, i) => ({
          producto: `Producto ${String(i + 1).padStart(2, "0")}`,
          total: 100 + ((i * 37) % 90) * 11,
        })),
      },
      mark: "bar",
      encoding: {
        x: {
          field: "producto",
          type: "nominal",
          title: "Producto",
          sort: "-y",
        },
        y: { field: "total", type: "quantitative", title: "Total (suma)" },
      },
    },
  },
};

/**
 * Milliseconds from handing a chart result to the studio (a new result block, as an
 * accepted job outcome adds one) to its SVG being painted: the new block's marks are in
 * place and two animation frames have passed.
 */
const RENDER_SCRIPT = `
  const [spec, marks, count, round] = arguments;
  const { store, studioAtoms: a } = window.__virelantTestHooks;
  const t0 = performance.now();
  store.set(a.chartBlocksAtom, [
    ...store.get(a.chartBlocksAtom),
    { id: "bench-" + round, data: { reply: "", charts: [{ title: "Bench", spec }] } },
  ]);
  store.set(a.generationStatusAtom, "completed");
  await new Promise((done, fail) => {
    const limit = setTimeout(() => fail(new Error("no chart drawn")), 20000);
    const look = () => {
      const svgs = document.querySelectorAll("svg.marks");
      if (svgs.length > 0 && svgs[0].querySelectorAll(marks.replace("svg ", "")).length >= count) {
        clearTimeout(limit);
        done();
      } else setTimeout(look, 2);
    };
    look();
  });
  await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  return performance.now() - t0;`;

async function draw(session, chart, round) {
  // Every round draws into an emptied results list.
  await session.run(`const { store, studioAtoms: a } = window.__virelantTestHooks;
                     store.set(a.chartBlocksAtom, []);`);
  await session.waitFor(
    `return document.querySelectorAll("svg.marks").length === 0;`,
  );
  const out = await session.run(
    RENDER_SCRIPT,
    chart.spec,
    chart.marks,
    chart.count,
    round,
  );
  if (out.error !== undefined) throw new Error(`drawing failed: ${out.error}`);
  return out.value;
}

async function renderInProgram() {
  const dir = mkdtempSync(join(tmpdir(), "virelant-bench-charts-"));
  const standIn = await startStandIn();
  try {
    const assets = await buildInterfaceFor(standIn.baseUrl, join(dir, "dist"), {
      testHooks: true,
    });
    mkdirSync(join(dir, "home"));
    const program = await openSignedIn(assets, join(dir, "home"));
    try {
      const s = program.session;
      await s.waitFor(`
        const link = [...document.querySelectorAll("nav a")].find((a) => a.textContent.trim() === "Studio");
        if (!link) return false;
        link.click();
        return true;`);
      await s.waitFor(
        `return document.querySelector("#promptArea") !== null;`,
        { timeoutMs: 20_000 },
      );
      const rows = [];
      let round = 0;
      for (const [name, chart] of Object.entries(CHARTS)) {
        // The first drawing loads and compiles the renderer's code: left out, as a user's
        // first chart of a session is the only one that pays for it.
        await draw(s, chart, round++);
        const times = [];
        for (let i = 0; i < RENDER_ROUNDS; i++) {
          times.push(await draw(s, chart, round++));
        }
        rows.push([
          `studio: ${name}, result to painted SVG in the program's web view (median of ${RENDER_ROUNDS})`,
          `${Math.round(median(times))} ms`,
          "",
          "",
          "< 300 ms",
        ]);
      }
      return rows;
    } finally {
      await program.close();
    }
  } finally {
    await standIn.stop();
    rmSync(dir, { recursive: true, force: true });
  }
}

export async function run() {
  return [...(await renderInProgram()), ...(await chartJobs())];
}
