// Schema design: how soon the formula dialog answers a keystroke. Each key runs the live
// check (the formula alone, then the whole canvas's formula rules with the draft saved in
// a copy) and the suggestions, and redraws the status; that must fit in one frame so typing
// never lags.
//
// The dialog is bundled from the interface's sources with its own bundler and stylesheet and
// typed into with real key events in headless Chromium; no stand-in is needed. The time of a
// key is from the page receiving it to the updated status being laid out (the browser's
// own delivery of the key is left out: on a loaded machine it dwarfs the page's work and
// is not the interface's doing).
import { fileURLToPath } from "node:url";
import { launchBrowser } from "../tests/e2e/browser/lib/chromium.mjs";
import { frontendDir } from "../tests/e2e/browser/lib/deps.mjs";

const COLUMNS = 30;
// The other tables of a mid-size canvas: the dialog checks the whole canvas on each key.
const OTHER_TABLES = 9;
const OTHER_COLUMNS = 15;
const CATALOG_SIZE = 70;
const ROUNDS = 4;
// What is typed, key by key, into the last column's dialog: Spanish names, the semicolon
// separator, nested calls and references, so suggestions of both kinds show on the way.
const TYPED = "SI({c02}>0;REDONDEAR({c03}*{c04};2);{c05}+{c06})*{c07}-SUMA({c08};{c09};{c10})";
const EXPECTED = "= IF({c02}>0, ROUND({c03}*{c04}, 2), {c05}+{c06})*{c07}-SUM({c08}, {c09}, {c10})";

const col = (i) => `c${String(i).padStart(2, "0")}`;

function table(id, name, columns) {
  const rows = [{ fieldName: "id", type: "integer" }];
  for (let c = 2; c <= columns; c++) {
    const row = { fieldName: col(c), type: c % 11 === 0 ? "string" : "decimal" };
    // Every fifth column is computed from the two before it, as real tables are.
    if (c % 5 === 0 && c < columns) row.formula = `{${col(c - 2)}}*{${col(c - 1)}}`;
    rows.push(row);
  }
  return { id, type: "customForm", position: { x: 0, y: 0 }, width: 256, height: 208, style: { width: 256, height: 208 }, data: { headerTable: name, rows } };
}

function canvas() {
  const nodes = [table("t0", "ventas", COLUMNS)];
  for (let t = 1; t <= OTHER_TABLES; t++) nodes.push(table(`t${t}`, `tabla_${t}`, OTHER_COLUMNS));
  return nodes;
}

async function bundle() {
  const { build } = await import(`${frontendDir}/node_modules/vite/dist/node/index.js`);
  const { default: tailwindcss } = await import(`${frontendDir}/node_modules/@tailwindcss/vite/dist/index.mjs`);
  const out = await build({
    configFile: false,
    root: frontendDir,
    logLevel: "silent",
    plugins: [tailwindcss()],
    define: { "process.env.NODE_ENV": JSON.stringify("production") },
    // The entry lives outside the interface's folder; its packages come from there.
    resolve: { dedupe: ["react", "react-dom", "jotai", "lucide-react"] },
    build: {
      write: false,
      minify: true,
      cssCodeSplit: false,
      lib: {
        entry: fileURLToPath(new URL("./lib/formulaDialogEntry.mjs", import.meta.url)),
        formats: ["iife"],
        name: "formulaDialogBench",
        fileName: () => "dialog.js",
      },
    },
  });
  const items = (Array.isArray(out) ? out : [out]).flatMap((result) => result.output);
  const code = items.find((item) => item.type === "chunk")?.code;
  const css = items.find((item) => item.type === "asset" && item.fileName.endsWith(".css"))?.source;
  if (code === undefined) throw new Error("the bundle of the formula dialog has no code");
  return { code, css: String(css ?? "") };
}

// Runs in the page: mounts the dialog, with the catalogue padded to the backend's size.
function mountDialog({ nodes, size }) {
  const { mount, catalog } = window.formulaDialogBench;
  const padded = [...catalog];
  for (let i = padded.length; i < size; i++) {
    padded.push({ name: `FN${i}`, aliases: [`FUNCION${i}`], category: "bench", returns: "number", minArgs: 1, maxArgs: -1, description: "Función de relleno." });
  }
  mount(document.getElementById("root"), { nodes, catalog: padded, target: { nodeId: "t0", fieldName: "c30" } });
}

// Runs in the page: records, for each key, the time from the page starting to handle it
// (its first keydown listener) to `watched` laid out again, i.e. all the work the key
// costs the page. React finishes the redraw of a controlled field inside the input event,
// and a microtask queued after it runs after any microtask React queued, so the element is
// final when it is measured.
function listen(watched) {
  const times = [];
  window.bench = { times, recording: false };
  let keyAt = null;
  document.addEventListener("keydown", () => { keyAt = performance.now(); }, true);
  window.addEventListener("input", () => {
    const started = keyAt;
    keyAt = null;
    queueMicrotask(() => {
      document.querySelector(watched).getBoundingClientRect();
      if (started !== null && window.bench.recording) times.push(performance.now() - started);
    });
  });
}

/** Types TYPED into the page's focused field, counted or not, and checks what it shows. */
async function typeRound(page, counted, check) {
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Backspace");
  await page.evaluate((on) => { window.bench.recording = on; }, counted);
  await page.keyboard.type(TYPED);
  await page.evaluate(() => { window.bench.recording = false; });
  await check();
}

async function timesOf(page) {
  const times = await page.evaluate(() => window.bench.times);
  if (times.length !== ROUNDS * TYPED.length) throw new Error(`expected a time per key, got ${times.length}`);
  return times;
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

export async function run() {
  const { code, css } = await bundle();
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
    await page.setContent(`<!doctype html><html lang="es"><title>formula dialog</title><style>${css}</style><body class="bg-black"><div id="root"></div></body></html>`);
    await page.addScriptTag({ content: code });
    await page.evaluate(mountDialog, { nodes: canvas(), size: CATALOG_SIZE });
    await page.evaluate(listen, '[data-testid="formula-status"]');
    const area = page.getByRole("textbox", { name: "Fórmula" });
    await area.waitFor();
    await area.focus();
    const status = page.getByTestId("formula-status");
    const checkDialog = async () => {
      const shown = await status.textContent();
      if (!shown.endsWith(EXPECTED)) throw new Error(`the dialog did not check the typed formula: ${shown}`);
    };

    // Baseline, in the same run: the same keys into a bare text area, measured the same way.
    // It carries the browser's own cost of a key and whatever the machine's load adds; the
    // rounds alternate between the two pages so both meet the same load.
    const bare = await browser.newPage({ viewport: { width: 1024, height: 768 } });
    await bare.setContent(`<!doctype html><html lang="es"><title>bare</title><textarea aria-label="bare" rows="2"></textarea></html>`);
    await bare.evaluate(listen, "textarea");
    const checkBare = async () => {
      if ((await bare.inputValue("textarea")) !== TYPED) throw new Error("the bare text area lost keys");
    };

    // A warm-up round each, then the counted ones.
    for (let round = 0; round <= ROUNDS; round++) {
      await page.bringToFront();
      await area.focus();
      await typeRound(page, round > 0, checkDialog);
      await bare.bringToFront();
      await bare.focus("textarea");
      await typeRound(bare, round > 0, checkBare);
    }
    const times = await timesOf(page);
    const baseline = await timesOf(bare);

    const p95 = percentile(times, 95);
    const base95 = percentile(baseline, 95);
    process.stderr.write(`bench: formula dialog key ms ${JSON.stringify({ p50: percentile(times, 50), p95, max: Math.max(...times), bareP50: percentile(baseline, 50), bareP95: base95 })}\n`);
    return [[`Formula dialog, key to updated status, ${COLUMNS}-column table on a canvas of ${OTHER_TABLES + 1} tables, ${CATALOG_SIZE}-function catalogue ` +
      `(headless Chromium, real key events; p95 of ${times.length} keys after a warm-up round; median ${percentile(times, 50).toFixed(1)} ms, slowest ${Math.max(...times).toFixed(1)} ms; baseline: a bare text area)`,
      `${p95.toFixed(1)} ms`, `${base95.toFixed(1)} ms`, `${(p95 / Math.max(base95, 0.1)).toFixed(1)}×`, "< 16 ms"]];
  } finally {
    await browser.close();
  }
}
