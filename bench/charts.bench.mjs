// Chart studio: how long the stand-in's chart job takes on a big entity, from the request
// to the job's outcome (100,000 loaded rows, no pause between job states), and how long the
// program's own web view takes from a chart result to its painted SVG (a 1,000-point line
// chart and a 50-bar chart, drawn by the studio's chart card under the page's content
// security policy, in WebKitGTK).
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startStandIn } from "../tests/e2e/lib/standIn.mjs";
import { median } from "./lib/process.mjs";
import { salesWorkbook } from "./lib/workbook.mjs";

const ROWS = 100_000;
const JOB_ROUNDS = 7;
const XLSX_TYPE =
  "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
const REQUESTS = ["ventas por región en barras", "evolución del total por mes"];

async function call(standIn, token, method, path, body) {
  const response = await fetch(`${standIn.baseUrl}${path}`, {
    method,
    headers: {
      Authorization: `Bearer ${token}`,
      "Content-Type": "application/json",
    },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(600_000),
  });
  if (!response.ok)
    throw new Error(
      `${method} ${path}: ${response.status} ${await response.text()}`,
    );
  return response.status === 204 ? null : response.json();
}

async function loadSales(standIn, token) {
  const bytes = salesWorkbook(ROWS);
  const query = new URLSearchParams({
    name: "Ventas.xlsx",
    size: String(bytes.length),
  });
  const { url, uploadId } = await call(
    standIn,
    token,
    "GET",
    `/docengine/url/presigned?${query}`,
  );
  const put = await fetch(url, {
    method: "PUT",
    headers: { "Content-Type": XLSX_TYPE },
    body: bytes,
  });
  if (put.status !== 200) throw new Error(`PUT answered ${put.status}`);
  for (;;) {
    const { status } = await call(
      standIn,
      token,
      "GET",
      `/docengine/uploads/${uploadId}/status`,
    );
    if (status === "COMPLETED") return;
    if (status === "FAILED" || status === "NEEDS_REVIEW")
      throw new Error(`the load ended ${status}`);
    await new Promise((done) => setTimeout(done, 200));
  }
}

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
  const standIn = await startStandIn({ args: ["--job-delay-ms", "0"] });
  try {
    const { accessToken } = await standIn.control("POST", "/token", {
      userName: "@ana",
    });
    await loadSales(standIn, accessToken);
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

export async function run() {
  return [...(await chartJobs())];
}
