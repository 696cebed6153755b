// Dashboards: how long the stand-in takes to render its richest template (4 key figures
// and 8 charts, "Resumen de ventas") over a 100,000-row entity, from the request to the
// answer with every widget computed from the loaded data.
import { startStandIn } from "../tests/e2e/lib/standIn.mjs";
import { median } from "./lib/process.mjs";
import { salesWorkbook } from "./lib/workbook.mjs";

const ROWS = 100_000;
const ROUNDS = 9;
const TEMPLATE = "resumen-ventas";
const XLSX_TYPE =
  "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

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

async function loadSales(standIn, token, bytes) {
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
  if (kpis.length !== 4 || charts.length !== 8)
    throw new Error(`${kpis.length} key figures and ${charts.length} charts`);
  const empty = widgets.filter((w) =>
    w.type === "kpi" ? w.value === null : w.spec === null,
  );
  if (empty.length > 0)
    throw new Error(`left empty: ${empty.map((w) => w.id).join(", ")}`);
  return elapsed;
}

export async function run() {
  // Made before the stand-in starts: writing it takes longer than an idle connection lives.
  const bytes = salesWorkbook(ROWS);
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
      { templateSlug: TEMPLATE, name: "" },
    );
    await timeRender(standIn, accessToken, id);
    const times = [];
    for (let i = 0; i < ROUNDS; i++)
      times.push(await timeRender(standIn, accessToken, id));
    return [
      [
        `dashboard render, 4 key figures and 8 charts on ${ROWS.toLocaleString("en")} rows (median of ${ROUNDS})`,
        `${Math.round(median(times))} ms`,
        "",
        "",
        "< 300 ms",
      ],
    ];
  } finally {
    await standIn.stop();
  }
}
