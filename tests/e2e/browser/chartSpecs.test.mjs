// The stand-in's chart answers on a workbook a user really loads, checked the way the page
// will use them: every specification validates against the Vega-Lite schema the interface's
// vega-lite package ships and compiles with that package, every example of the analysis
// guide yields a chart, and a request about nothing in the data yields none; the charts
// of the reader's request table (written by the C++ tool that shares its fixtures) pass
// the same check. No browser: this file talks to the stand-in over HTTP.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { before, test } from "node:test";
import { repoRoot } from "./lib/deps.mjs";
import { assertDrawableSpec } from "./lib/vegaLiteCheck.mjs";
import { apiAs, loadThroughApi, newTenantUser } from "./lib/standInApi.mjs";

const fixture = join(repoRoot, "tests/e2e/fixtures/Ventas_2024-03.xlsx");
let api;

before(async () => {
  const { userName } = await newTenantUser("graficos");
  assert.equal(
    await loadThroughApi(userName, "Ventas_2024-03.xlsx", readFileSync(fixture)),
    "COMPLETED",
  );
  api = await apiAs(userName);
});

/** Starts a chart job and waits for its outcome. */
async function chartsFor(queryPrompt) {
  const { jobId } = await api("POST", "/visualizer/charts", { queryPrompt });
  const deadline = Date.now() + 30_000;
  for (;;) {
    const job = await api("GET", `/visualizer/charts/jobs/${encodeURIComponent(jobId)}`);
    if (job.status === "COMPLETED") return job.data;
    assert.notEqual(job.status, "FAILED", `${queryPrompt}: ${job.message}`);
    assert.ok(Date.now() < deadline, `${queryPrompt}: still ${job.status}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

function assertDrawable(request, chart) {
  assertDrawableSpec(request, chart.spec);
  const values = chart.spec.data?.values;
  assert.ok(Array.isArray(values) && values.length > 0, `${request}: no data inline`);
}

test("every example of the analysis guide yields charts that Vega-Lite accepts", async () => {
  const { topics } = await api("GET", "/dashboard/analysis-guide");
  const ventas = topics.find((topic) => topic.entity.toLowerCase() === "ventas");
  assert.ok(ventas, JSON.stringify(topics));
  assert.ok(ventas.hasPeriod, "Fecha holds dates");
  assert.ok(ventas.measures.includes("Total"), JSON.stringify(ventas.measures));
  assert.ok(ventas.examples.length > 0);
  for (const example of ventas.examples) {
    const { reply, charts } = await chartsFor(example);
    assert.ok(charts.length > 0, `${example}: ${reply}`);
    for (const chart of charts) assertDrawable(example, chart);
  }
});

test("requests in plain Spanish yield valid charts, and one about nothing in the data none", async () => {
  const requests = [
    "total por producto en barras",
    "evolución de las ventas por mes",
    "cantidad por cliente en torta",
    "promedio de precio por producto",
    "los 3 mejores productos por total",
    "total por cliente en área",
  ];
  for (const request of requests) {
    const { reply, charts } = await chartsFor(request);
    assert.ok(charts.length > 0, `${request}: ${reply}`);
    assert.ok(reply.trim().length > 0, request);
    for (const chart of charts) assertDrawable(request, chart);
  }
  const unrelated = await chartsFor("¿qué tiempo hará mañana?");
  assert.deepEqual(unrelated.charts, []);
  assert.ok(unrelated.reply.trim().length > 0);
});

test("every chart of the reader's request table validates and compiles", () => {
  const tool =
    process.env.VIRELANT_ANALYSIS_SPEC_DUMP ??
    join(repoRoot, "out/dev/devserver/tests/analysis_spec_dump");
  const charts = JSON.parse(execFileSync(tool, { maxBuffer: 256 * 1024 * 1024 }).toString());
  assert.ok(charts.length > 0);
  for (const { request, spec } of charts) {
    assertDrawableSpec(request, spec);
    assert.ok(spec.data?.values?.length > 0, `${request}: no data inline`);
  }
});
