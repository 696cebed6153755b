// Data loading: how fast a workbook's bytes reach the object store from the
// interface's page (against curl to the same store in the same run), and how long
// the user waits from "Subir archivo" to the toast that the data is in.
//
// The interface is built pointed at a stand-in on a free port and served from a
// second free port, whose origin the stand-in admits for CORS, as in the browser
// end-to-end suite; Chromium runs headless. The upload is measured again from the
// desktop program itself (its WebKitGTK web view, driven through WebKitWebDriver),
// which serves the same build from app://localhost: that is the page users have.
import { execFile } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { launchBrowser } from "../tests/e2e/browser/lib/chromium.mjs";
import { repoRoot } from "../tests/e2e/browser/lib/deps.mjs";
import { startStaticServer } from "../tests/e2e/browser/lib/staticServer.mjs";
import { connectionIs, openSignedIn } from "../tests/e2e/host/lib/app.mjs";
import { standInPath, startStandIn } from "../tests/e2e/lib/standIn.mjs";
import { buildInterfaceFor } from "../tests/e2e/host/lib/interface.mjs";
import { programPath } from "../tests/e2e/host/lib/webdriver.mjs";
import { median } from "./lib/process.mjs";
import { writeRandomWorkbook } from "./lib/workbook.mjs";

// The one Content-Type the store's signature admits; the interface's uploader sends it.
const XLSX_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
// Just under the default 25 MiB limit (26,214,400 bytes), which admits it.
const BIG_BYTES = 26_200_000;
// The limit itself, the largest workbook a user may send; random content, so nothing
// along the way can make it smaller.
const LIMIT_BYTES = 26_214_400;
const FIXTURE = join(repoRoot, "bench/fixtures/Ventas_10000.xlsx");
const COMPLETED_TITLE = "Carga de datos completada";
const JOB_DELAY_MS = 50;
// Long enough (the stand-in's largest) that no job of the throughput rounds starts
// reading its 25 MB while another PUT is being timed: they stay pending until the
// stand-in stops.
const PARKED_DELAY_MS = 600_000;
// The page's fallback poll of job states outside the desktop host.
const POLL_CYCLE_MS = 3000;
const PASSWORD = "virelant-demo";

const MiB = 1024 * 1024;
const mbps = (bytes, ms) => bytes / MiB / (ms / 1000);
const rounded = (_, v) => (typeof v === "number" ? Math.round(v) : v);

async function api(standIn, token, path) {
  const res = await fetch(`${standIn.baseUrl}${path}`, {
    headers: { Authorization: `Bearer ${token}` },
    signal: AbortSignal.timeout(10_000),
  });
  if (!res.ok) throw new Error(`GET ${path}: ${res.status} ${await res.text()}`);
  return res.json();
}

async function presignedUrl(standIn, token, name, size) {
  const query = new URLSearchParams({ name, size: String(size) });
  return (await api(standIn, token, `/docengine/url/presigned?${query}`)).url;
}

/**
 * A signed-in page on the loader's upload page. Outside the desktop host there is no
 * event stream: the page learns job states from its fallback poll of the feed and
 * the tracker, every 3 seconds.
 */
async function loaderPage(browser, site, userName) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.goto(`${site.origin}/`);
  await page.getByLabel("Nombre de usuario").fill(userName);
  await page.getByLabel("Contraseña").fill(PASSWORD);
  await page.getByRole("button", { name: "Enviar credenciales" }).click();
  await page.getByRole("navigation", { name: "Secciones" }).waitFor();
  await page.goto(`${site.origin}/loader/load-file`);
  await page.getByRole("heading", { name: "Sube tus documentos" }).waitFor();
  return { context, page, errors };
}

async function curlPut(path, url) {
  const { stdout } = await promisify(execFile)("curl", [
    "-sS", "-o", "/dev/null", "-T", path, "-H", `Content-Type: ${XLSX_TYPE}`,
    "-w", "%{http_code} %{time_total} %{size_upload}", url,
  ]);
  const [status, seconds, sent] = stdout.trim().split(" ");
  if (status !== "200") throw new Error(`curl PUT answered ${status}`);
  return { ms: Number(seconds) * 1000, bytes: Number(sent) };
}

// The same request the interface's uploader makes: PUT, the single Content-Type
// header, the picked File as the body, an abort signal.
async function pagePut(page, url) {
  return page.evaluate(async ({ url, type }) => {
    const file = document.getElementById("bench-file").files[0];
    const controller = new AbortController();
    const t = performance.now();
    const res = await fetch(url, { method: "PUT", headers: { "Content-Type": type }, body: file, signal: controller.signal });
    const ms = performance.now() - t;
    if (res.status !== 200) throw new Error(`page PUT answered ${res.status} ${await res.text()}`);
    return { ms, bytes: file.size };
  }, { url, type: XLSX_TYPE });
}

// One upload through the interface's own form; the time is the one its uploader
// logs for the PUT ("[R2] PUT respondio", elapsedMs), so the presigned request and
// the screen's updates are left out as they are for the other two.
async function formPut(page) {
  const logged = page.waitForEvent("console", {
    predicate: (msg) => msg.text().startsWith("[R2] PUT respondio"),
    timeout: 120_000,
  });
  const button = page.getByRole("button", { name: "Subir archivo" });
  await button.click();
  const msg = await logged;
  const fields = await msg.args()[1].jsonValue();
  if (fields.status !== 200) throw new Error(`the interface's PUT answered ${fields.status}`);
  // The next round needs the form idle again (the file stays selected).
  await page.waitForFunction(() => {
    const b = [...document.querySelectorAll("button")].find((e) => e.textContent.trim() === "Subir archivo");
    return b !== undefined && !b.disabled;
  });
  return { ms: fields.elapsedMs };
}

async function uploadThroughput({ browser, site, standIn, dir, rounds }) {
  const path = join(dir, "Libro_25MB.xlsx");
  const size = writeRandomWorkbook(path, BIG_BYTES);
  await standIn.control("POST", "/ingestion/speed", { delayMs: PARKED_DELAY_MS });
  const { accessToken } = await standIn.control("POST", "/token", { userName: "@ana" });
  const { context, page, errors } = await loaderPage(browser, site, "@ana");
  try {
    // A file input of our own beside the form's, so the fetch sends a File backed by
    // the file on disk, as a picked file is.
    await page.evaluate(() => {
      const input = document.createElement("input");
      input.type = "file";
      input.id = "bench-file";
      input.hidden = true;
      document.body.append(input);
    });
    await page.setInputFiles("#bench-file", path);
    await page.setInputFiles('[data-testid="file-input"]', path);
    await page.getByRole("button", { name: "Subir archivo" }).waitFor();

    const times = { curl: [], page: [], form: [] };
    const ways = {
      curl: async () => curlPut(path, await presignedUrl(standIn, accessToken, "Libro_25MB.xlsx", size)),
      page: async () => pagePut(page, await presignedUrl(standIn, accessToken, "Libro_25MB.xlsx", size)),
      form: async () => formPut(page),
    };
    const order = Object.keys(ways);
    // Round 0 warms caches and connections and is not counted; the order rotates so
    // that drift on a busy machine falls on all three alike.
    for (let i = 0; i <= rounds; i++) {
      for (let k = 0; k < order.length; k++) {
        const way = order[(i + k) % order.length];
        const r = await ways[way]();
        if (r.bytes !== undefined && r.bytes !== size) throw new Error(`${way} sent ${r.bytes} of ${size} bytes`);
        if (i > 0) times[way].push(r.ms);
      }
    }
    if (errors.length > 0) throw new Error(`the page failed: ${errors.map(String).join("; ")}`);
    process.stderr.write(`bench: loader PUT ms ${JSON.stringify(times, rounded)}\n`);
    const c = mbps(size, median(times.curl));
    const p = mbps(size, median(times.page));
    const f = mbps(size, median(times.form));
    const label = `25 MB (${size.toLocaleString("en")} bytes)`;
    return [
      [`${label} workbook PUT to the store, page fetch vs curl -T (median of ${rounds})`,
        `${p.toFixed(0)} MB/s`, `${c.toFixed(0)} MB/s`, `${(p / c).toFixed(2)} ×`, "≥ 0.8 ×"],
      [`${label} workbook PUT through the upload form (uploader's elapsedMs) vs curl -T (median of ${rounds})`,
        `${f.toFixed(0)} MB/s`, `${c.toFixed(0)} MB/s`, `${(f / c).toFixed(2)} ×`, "≥ 0.8 ×"],
    ];
  } finally {
    await context.close();
  }
}

// Watches the toasts from inside the page so the times are the page's own: the
// click on "Subir archivo", the "Archivo subido" toast and the completion toast.
function watchToasts(completedTitle) {
  const marks = { click: null, stored: null, completed: null, titles: [] };
  window.__loaderBench = marks;
  document.addEventListener("click", (event) => {
    const button = event.target instanceof Element ? event.target.closest("button") : null;
    if (marks.click === null && button?.textContent.trim() === "Subir archivo") marks.click = performance.now();
  }, true);
  const look = () => {
    for (const el of document.querySelectorAll("[data-sileo-title]")) {
      const title = el.textContent.trim();
      if (!marks.titles.includes(title)) marks.titles.push(title);
      if (title === "Archivo subido" && marks.stored === null) marks.stored = performance.now();
      if (title === completedTitle && marks.completed === null) marks.completed = performance.now();
    }
  };
  new MutationObserver(look).observe(document.body, { subtree: true, childList: true, characterData: true });
}

// How long the stand-in's job took, from the object's arrival to "COMPLETED", as its
// notification records it: the part of the wait that is the stand-in's, not the page's.
async function jobMs(standIn, userName) {
  const { accessToken } = await standIn.control("POST", "/token", { userName });
  const { items } = await api(standIn, accessToken, "/notifications?limit=10");
  const done = items.find((n) => n.type === "ingestion" && n.status === "COMPLETED");
  if (done?.startedAt === undefined || done.finishedAt === undefined) {
    throw new Error(`no completed ingestion in the feed of ${userName}: ${JSON.stringify(items)}`);
  }
  return Date.parse(done.finishedAt) - Date.parse(done.startedAt);
}

// Outside the host the completion reaches the page on its next 3-second poll, so the
// wait depends on where in that cycle the click falls. The counted rounds click at
// evenly spread moments of the cycle, as users clicking at random would.
async function clickToCompletion({ browser, site, standIn, rounds }) {
  await standIn.control("POST", "/ingestion/speed", { delayMs: JOB_DELAY_MS });
  const total = [];
  const stored = [];
  const job = [];
  for (let i = 0; i <= rounds; i++) {
    // A tenant of its own per round: the entity "Ventas" is new each time, so every
    // round is a first load (no review, nothing left over from the round before).
    const userName = `@bench-${Date.now().toString(36)}-${i}`;
    await standIn.control("POST", "/tenants", { name: `Bench ${userName}`, users: [{ userName, role: "ADMIN" }] });
    const { context, page, errors } = await loaderPage(browser, site, userName);
    try {
      await page.setInputFiles('[data-testid="file-input"]', FIXTURE);
      const button = page.getByRole("button", { name: "Subir archivo" });
      await page.waitForFunction(() => {
        const b = [...document.querySelectorAll("button")].find((e) => e.textContent.trim() === "Subir archivo");
        return b !== undefined && !b.disabled;
      });
      await page.evaluate(watchToasts, COMPLETED_TITLE);
      if (i > 0) await new Promise((r) => setTimeout(r, ((i - 1) * POLL_CYCLE_MS) / rounds));
      await button.click();
      const marks = await page
        .waitForFunction(() => window.__loaderBench.completed !== null && window.__loaderBench, null, { timeout: 60_000 })
        .then((h) => h.jsonValue())
        .catch(async (error) => {
          const seen = await page.evaluate(() => window.__loaderBench);
          throw new Error(`no "${COMPLETED_TITLE}" toast (saw ${JSON.stringify(seen)}): ${error.message}`);
        });
      if (errors.length > 0) throw new Error(`the page failed: ${errors.map(String).join("; ")}`);
      if (marks.click === null) throw new Error("the click on Subir archivo was not seen");
      // Round 0 warms the stand-in and the browser and is not counted.
      if (i > 0) {
        total.push(marks.completed - marks.click);
        if (marks.stored !== null) stored.push(marks.stored - marks.click);
        job.push(await jobMs(standIn, userName));
      }
    } finally {
      await context.close();
    }
  }
  process.stderr.write(`bench: loader click-to-toast ms ${JSON.stringify({ total, stored, job }, rounded)}\n`);
  const range = `${Math.min(...total).toFixed(0)}–${Math.max(...total).toFixed(0)} ms`;
  const parts = [`${median(total).toFixed(0)} ms (${range})`];
  if (stored.length === total.length) parts.push(`"Archivo subido" at ${median(stored).toFixed(0)} ms`);
  parts.push(`stand-in job ${median(job).toFixed(0)} ms`);
  return [[`10,000-row workbook: click on "Subir archivo" to "${COMPLETED_TITLE}" toast ` +
    `(headless Chromium, ${POLL_CYCLE_MS / 1000} s poll, clicks spread over it; job delay ${JOB_DELAY_MS} ms; median of ${rounds})`,
    parts.join("; "), "", "", "shown"]];
}

// ---- The same upload from the desktop program's WebKitGTK page ----

// Keeps what the uploader logs ("[R2] PUT iniciando", "respondio" or "fallo"), so the
// form's PUT is timed by the interface's own clock as in Chromium; installed before the
// first click, kept for the whole session.
const RECORD_UPLOADER_LOG = `
  window.__benchPuts = [];
  window.__benchErrors = [];
  for (const level of ["log", "error"]) {
    const original = console[level];
    console[level] = function (...args) {
      if (typeof args[0] === "string" && args[0].startsWith("[R2] PUT ")) {
        window.__benchPuts.push({ line: args[0], ...args[1] });
      }
      return original.apply(this, args);
    };
  }
  window.addEventListener("error", (e) => window.__benchErrors.push(String(e.message)));
  window.addEventListener("unhandledrejection", (e) => window.__benchErrors.push(String(e.reason)));
  return null;`;

const SUBMIT = 'button[type="submit"]';
const submitIdle = `const b = document.querySelector('${SUBMIT}'); return b !== null && !b.disabled;`;

async function pageValue(session, body, ...args) {
  const out = await session.run(body, ...args);
  if (out.error !== undefined) throw new Error(`in the program's page: ${out.error}`);
  return out.value;
}

/**
 * Gives a file input of the page the file at `path` with WebDriver's Element Send Keys:
 * WebKit makes the input's File from the path (a File backed by the file on disk, as a
 * picked one is) and announces the change, without a chooser. It sets the files on a
 * hidden input too, so the form's own hidden input is used as it is.
 */
async function sendFile(session, css, path) {
  const element = await session.find(css);
  await session.cmd("POST", `/element/${element}/value`, { text: path });
}

/** The program signed in as `userName` on the loader's upload page, the stream up. */
async function hostLoaderPage(assets, home, userName) {
  const program = await openSignedIn(assets, home, userName);
  try {
    const s = program.session;
    await s.waitFor(connectionIs("connected"), { timeoutMs: 15_000 });
    await s.click('nav[aria-label="Secciones"] a[href="/loader"]');
    await s.waitFor(`return location.pathname === "/loader/load-file";`);
    return program;
  } catch (error) {
    await program.close();
    throw error;
  }
}

// The same request as pagePut, from the program's page.
async function hostPagePut(session, url) {
  return pageValue(session, `
    const [url, type] = arguments;
    const file = document.getElementById("bench-file").files[0];
    const controller = new AbortController();
    const t = performance.now();
    const res = await fetch(url, { method: "PUT", headers: { "Content-Type": type }, body: file, signal: controller.signal });
    const ms = performance.now() - t;
    if (res.status !== 200) throw new Error("page PUT answered " + res.status + " " + (await res.text()));
    return { ms, bytes: file.size };`, url, XLSX_TYPE);
}

// One upload through the form: the click on its submit button, then the uploader's
// two log lines for this PUT (what it sent and its elapsedMs).
async function hostFormPut(session) {
  const before = await pageValue(session, "return window.__benchPuts.length;");
  await session.click(SUBMIT);
  const lines = await session.waitFor(
    `const p = window.__benchPuts.slice(${before});
     return p.some((l) => l.line !== "[R2] PUT iniciando") && p;`,
    { timeoutMs: 120_000 },
  );
  const [started, answered] = lines;
  if (lines.length !== 2 || started.line !== "[R2] PUT iniciando" || answered.line !== "[R2] PUT respondio") {
    throw new Error(`the uploader logged ${JSON.stringify(lines)}`);
  }
  if (answered.status !== 200) throw new Error(`the interface's PUT answered ${answered.status}`);
  // As in Chromium, the file stays selected: the next round needs the form idle again.
  await session.waitFor(submitIdle, { timeoutMs: 30_000 });
  // And the page still again: the "Archivo subido" toast animates for its 6 seconds,
  // and with no GPU that is the web process and the X server drawing on the cores the
  // next PUT (curl's too) needs. A user starts the next upload long after it.
  await session.waitFor(`return document.querySelector("[data-sileo-title]") === null;`, { timeoutMs: 30_000 });
  return { ms: answered.elapsedMs, bytes: started.fileSizeBytes };
}

// One upload of the workbook chosen in the program's native chooser (answered by the
// automation seam with `path`): the host PUTs it from the disk. Timed like the form's
// (the uploader's elapsedMs, from the page, bridge included); the host's progress events
// for this upload show that the host, not the page, sent it.
async function hostChooserPut(session, path) {
  const name = path.split("/").at(-1);
  const zone = `document.querySelector('[data-testid="drop-zone"]').textContent`;
  // The staged workbook is removed first, so that the name shown again is the choice's.
  await pageValue(session, `document.querySelector('button[aria-label="Quitar archivo"]')?.click(); return null;`);
  await session.waitFor(`return !${zone}.includes(${JSON.stringify(name)});`);
  await pageValue(session, `return window.webshell.call("webshell.automation.setFileChoice", arguments[0]);`, path);
  const events = await pageValue(session, "return window.__benchProgress.length;");
  await session.click('[data-testid="drop-zone"] button[type="button"]');  // "Cargar archivo"
  await session.waitFor(`return ${zone}.includes(${JSON.stringify(name)});`);
  await session.waitFor(submitIdle);
  const r = await hostFormPut(session);
  const progress = await pageValue(session, `return window.__benchProgress.slice(arguments[0]);`, events);
  const last = progress.at(-1);
  if (last === undefined || last.sent !== r.bytes || last.total !== r.bytes) {
    throw new Error(`the host did not send the chosen workbook: ${JSON.stringify(last)}`);
  }
  return r;
}

async function hostUploadThroughput({ assets, standIn, dir, rounds }) {
  const path = join(dir, "Libro_25MB.xlsx");
  const size = writeRandomWorkbook(path, BIG_BYTES);
  await standIn.control("POST", "/ingestion/speed", { delayMs: PARKED_DELAY_MS });
  const home = join(dir, "host-home");
  mkdirSync(home);
  let program;
  try {
    const { accessToken } = await standIn.control("POST", "/token", { userName: "@ana" });
    program = await hostLoaderPage(assets, home, "@ana");
    const s = program.session;
    await pageValue(s, RECORD_UPLOADER_LOG);
    await pageValue(s, `
      window.__benchProgress = [];
      window.webshell.on("upload:progress", (p) => window.__benchProgress.push(p));
      return null;`);
    await pageValue(s, `
      const input = document.createElement("input");
      input.type = "file";
      input.id = "bench-file";
      input.hidden = true;
      document.body.append(input);
      return null;`);
    await sendFile(s, "#bench-file", path);
    await sendFile(s, '[data-testid="file-input"]', path);
    // Both inputs must hold the workbook from disk; the form empties its input once it
    // has taken the file, so the form is checked by the name it shows.
    const picked = await pageValue(s, `
      const f = document.getElementById("bench-file").files[0];
      const zone = document.querySelector('[data-testid="drop-zone"]');
      return { name: f?.name, size: f?.size, shown: zone?.textContent ?? "" };`);
    if (picked.name !== "Libro_25MB.xlsx" || picked.size !== size) {
      throw new Error(`send keys did not give the page the workbook: ${JSON.stringify(picked)}`);
    }
    if (!picked.shown.includes("Libro_25MB.xlsx")) {
      throw new Error(`the upload form did not take the workbook (it shows "${picked.shown}")`);
    }
    await s.waitFor(submitIdle);

    // The form's own input takes the File again before each of its rounds: a native
    // choice in between replaces what the form holds.
    const formWithFile = async () => {
      await sendFile(s, '[data-testid="file-input"]', path);
      await s.waitFor(submitIdle);
      return hostFormPut(s);
    };
    const times = { curl: [], page: [], form: [], host: [] };
    const ways = {
      curl: async () => curlPut(path, await presignedUrl(standIn, accessToken, "Libro_25MB.xlsx", size)),
      page: async () => hostPagePut(s, await presignedUrl(standIn, accessToken, "Libro_25MB.xlsx", size)),
      form: formWithFile,
      host: async () => hostChooserPut(s, path),
    };
    await rotate(ways, times, rounds, size);
    // The largest workbook the limit admits, the host's way against curl.
    const limitPath = join(dir, "Libro_limite.xlsx");
    const limitSize = writeRandomWorkbook(limitPath, LIMIT_BYTES);
    const limitTimes = { curl: [], host: [] };
    await rotate({
      curl: async () => curlPut(limitPath, await presignedUrl(standIn, accessToken, "Libro_limite.xlsx", limitSize)),
      host: async () => hostChooserPut(s, limitPath),
    }, limitTimes, rounds, limitSize);
    const errors = await pageValue(s, "return window.__benchErrors;");
    if (errors.length > 0) throw new Error(`the program's page failed: ${errors.join("; ")}`);
    process.stderr.write(`bench: loader PUT ms, the program (WebKitGTK) ${JSON.stringify(times, rounded)}\n`);
    process.stderr.write(`bench: loader PUT ms, the limit's workbook ${JSON.stringify(limitTimes, rounded)}\n`);
    const c = mbps(size, median(times.curl));
    const p = mbps(size, median(times.page));
    const f = mbps(size, median(times.form));
    const h = mbps(size, median(times.host));
    const lc = mbps(limitSize, median(limitTimes.curl));
    const lh = mbps(limitSize, median(limitTimes.host));
    const label = `25 MB (${size.toLocaleString("en")} bytes) workbook PUT`;
    return [
      [`${label} through the program's upload form, chosen in the native chooser and sent by the host from the disk (uploader's elapsedMs, bridge included) vs curl -T (median of ${rounds})`,
        `${h.toFixed(0)} MB/s`, `${c.toFixed(0)} MB/s`, `${(h / c).toFixed(2)} ×`, "≥ 0.8 ×"],
      [`the limit's largest workbook (${limitSize.toLocaleString("en")} bytes, random content) the same way vs curl -T (median of ${rounds})`,
        `${lh.toFixed(0)} MB/s`, `${lc.toFixed(0)} MB/s`, `${(lh / lc).toFixed(2)} ×`, "≥ 0.8 ×"],
      [`${label} from the program's page (WebKitGTK), fetch of the File vs curl -T (median of ${rounds})`,
        `${p.toFixed(0)} MB/s`, `${c.toFixed(0)} MB/s`, `${(p / c).toFixed(2)} ×`, "≥ 0.8 ×"],
      [`${label} through the program's upload form (WebKitGTK; File by WebDriver send keys; uploader's elapsedMs) vs curl -T (median of ${rounds})`,
        `${f.toFixed(0)} MB/s`, `${c.toFixed(0)} MB/s`, `${(f / c).toFixed(2)} ×`, "≥ 0.8 ×"],
    ];
  } finally {
    await program?.close();
    // Jobs run again at the suite's pace; a failure here must not hide the one above.
    await standIn.control("POST", "/ingestion/speed", { delayMs: JOB_DELAY_MS })
      .catch((e) => process.stderr.write(`bench: restoring the job delay: ${e}\n`));
  }
}

// Runs each of `ways` once per round, round 0 uncounted (it warms caches and
// connections), the order rotating so that drift on a busy machine falls on all alike;
// every way must send all `size` bytes.
async function rotate(ways, times, rounds, size) {
  const order = Object.keys(ways);
  for (let i = 0; i <= rounds; i++) {
    for (let k = 0; k < order.length; k++) {
      const way = order[(i + k) % order.length];
      const r = await ways[way]();
      if (r.bytes !== size) throw new Error(`${way} sent ${r.bytes} of ${size} bytes`);
      if (i > 0) times[way].push(r.ms);
    }
  }
}

export async function run({ rounds = 13, toastRounds = 7 } = {}) {
  // Checked before anything runs: the program's rows need a display, and failing
  // only when they start would throw away the Chromium rows measured before them.
  if (!process.env.DISPLAY && !process.env.WAYLAND_DISPLAY) {
    throw new Error("the loader suite drives the desktop program too: run it under xvfb-run (as scripts/bench does)");
  }
  const rows = [];
  const dir = mkdtempSync(join(tmpdir(), "virelant-bench-loader-"));
  const stops = [];
  try {
    const site = await startStaticServer(join(dir, "dist"));
    stops.push(site.close);
    const standIn = await startStandIn({ allowOrigin: site.origin, args: ["--job-delay-ms", String(JOB_DELAY_MS)] });
    stops.push(standIn.stop);
    process.stderr.write(`bench: loader against ${standInPath}, the program ${programPath}\n`);
    await buildInterfaceFor(standIn.baseUrl, join(dir, "dist"));
    const browser = await launchBrowser();
    try {
      rows.push(...(await clickToCompletion({ browser, site, standIn, rounds: toastRounds })));
      rows.push(...(await uploadThroughput({ browser, site, standIn, dir, rounds })));
    } finally {
      // Closed before the program's rounds, so an idle Chromium takes nothing from them.
      await browser.close();
    }
    // The program serves the same build (pointed at the same stand-in, which admits
    // its app://localhost origin besides the static server's).
    rows.push(...(await hostUploadThroughput({ assets: join(dir, "dist"), standIn, dir, rounds })));
  } finally {
    for (const stop of stops.reverse()) {
      // Stops may be synchronous or not; one failing must not keep the others from running.
      await Promise.resolve()
        .then(stop)
        .catch((e) => process.stderr.write(`bench: cleanup: ${e}\n`));
    }
    rmSync(dir, { recursive: true, force: true });
  }
  return rows;
}
