// Schema design: how the designer's canvas copes with a big schema in the page. Two
// figures: the time from opening a 100-table schema to the first painted canvas (every
// box measured, shown and fitted to the view), and the frame times while a table is
// dragged across the canvas.
//
// The editor is bundled from the interface's sources (its stylesheet included) with the
// interface's own bundler and mounted over the page's real registry and store, as the
// designer screen mounts it; Chromium runs headless. No stand-in is needed: nothing here
// talks to the backend.
import { fileURLToPath } from "node:url";
import { launchBrowser } from "../tests/e2e/browser/lib/chromium.mjs";
import { frontendDir } from "../tests/e2e/browser/lib/deps.mjs";
import { median } from "./lib/process.mjs";

const TABLES = 100;
const PER_ROW = 10;
const OPEN_ROUNDS = 7;
const DRAG_STEPS = 120;
const VIEW = { width: 1024, height: 768 };

/** A schema as the designer stores one: boxes on a grid, each table related to the one before. */
export function bigCanvas() {
  const nodes = [];
  const edges = [];
  for (let t = 0; t < TABLES; t++) {
    const id = `node-node-bench${String(t).padStart(3, "0")}`;
    nodes.push({
      id,
      type: "customForm",
      position: { x: (t % PER_ROW) * 320, y: Math.floor(t / PER_ROW) * 300 },
      width: 256,
      height: 208,
      style: { width: 256, height: 208 },
      data: {
        headerTable: `tabla_${t}`,
        rows: [
          { fieldName: "id", type: "integer" },
          { fieldName: "anterior_id", type: "integer" },
          { fieldName: "cantidad", type: "integer" },
          { fieldName: "precio", type: "decimal" },
          { fieldName: "total", type: "decimal", formula: "{cantidad}*{precio}" },
          { fieldName: "nota", type: "string" },
        ],
      },
    });
    if (t > 0) {
      const source = nodes[t - 1].id;
      edges.push({
        id: `${id}-${source}`,
        source: id,
        target: source,
        type: "smoothstep",
        style: { stroke: "#c5f404", strokeWidth: 2 },
        markerEnd: { type: "arrowclosed", color: "#c5f404" },
      });
    }
  }
  return { name: "Bench", nodes, edges };
}

export async function bundle() {
  const { build } = await import(`${frontendDir}/node_modules/vite/dist/node/index.js`);
  const { default: tailwindcss } = await import(`${frontendDir}/node_modules/@tailwindcss/vite/dist/index.mjs`);
  // The interface reads its backend address at start; nothing is sent to it here.
  process.env.VITE_BACKEND_URL ??= "http://127.0.0.1:9";
  const out = await build({
    configFile: false,
    root: frontendDir,
    logLevel: "silent",
    plugins: [tailwindcss()],
    // The entry lives outside the interface's folder: its bare imports must reach the
    // interface's one copy of each library.
    resolve: { dedupe: ["react", "react-dom", "jotai", "@xyflow/react"] },
    define: { "process.env.NODE_ENV": JSON.stringify("production") },
    build: {
      write: false,
      minify: true,
      assetsInlineLimit: Number.MAX_SAFE_INTEGER,
      cssCodeSplit: false,
      lib: {
        entry: fileURLToPath(new URL("./lib/designerEntry.mjs", import.meta.url)),
        formats: ["iife"],
        name: "designerBench",
        fileName: () => "designer.js",
      },
    },
  });
  const files = (Array.isArray(out) ? out : [out]).flatMap((result) => result.output);
  const code = files.find((file) => file.type === "chunk")?.code;
  const css = files.find((file) => file.fileName.endsWith(".css"))?.source;
  if (code === undefined || css === undefined) throw new Error("the bench bundle lacks its code or its stylesheet");
  return { code, css: String(css) };
}

export async function freshPage(browser, { code, css }) {
  const page = await browser.newPage({ viewport: VIEW });
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.setContent('<!doctype html><html class="dark"><body style="margin:0;background:#000"><div id="root" style="position:fixed;inset:0"></div></body></html>');
  await page.addStyleTag({ content: css });
  await page.addScriptTag({ content: code });
  return { page, errors };
}

// Runs in the page: opens the schema and answers the time until the frame in which every
// box is measured and visible and the view has been fitted.
export function openAndTime({ schema, tables }) {
  return new Promise((resolve) => {
    const t0 = performance.now();
    window.designerBench.openEditor(document.getElementById("root"), schema);
    const check = () => {
      const boxes = document.querySelectorAll(".react-flow__node");
      const viewport = document.querySelector(".react-flow__viewport");
      const shown =
        boxes.length === tables &&
        viewport !== null &&
        viewport.style.transform !== "" &&
        viewport.style.transform !== "translate(0px, 0px) scale(1)" &&
        [...boxes].every((box) => getComputedStyle(box).visibility !== "hidden");
      if (shown) {
        resolve({ ms: performance.now() - t0, transform: viewport.style.transform });
      } else {
        requestAnimationFrame(check);
      }
    };
    requestAnimationFrame(check);
  });
}

function startFrames() {
  const frames = [];
  window.__benchFrames = frames;
  window.__benchFramesOn = true;
  const tick = (now) => {
    frames.push(now);
    if (window.__benchFramesOn) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

function stopFrames() {
  window.__benchFramesOn = false;
  const f = window.__benchFrames;
  return f.slice(1).map((t, i) => t - f[i]);
}

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};

export async function dragAcross(page) {
  // A box near the middle of the fitted view, dragged by its header over the others.
  const box = page.locator(".react-flow__node").nth(44);
  const header = await box.locator("span").first().boundingBox();
  const before = await box.evaluate((el) => el.style.transform);
  const x = header.x + 10;
  const y = header.y + header.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.evaluate(startFrames);
  await page.mouse.move(x - 300, y + 200, { steps: DRAG_STEPS });
  await page.mouse.move(x + 300, y - 150, { steps: DRAG_STEPS });
  const intervals = await page.evaluate(stopFrames);
  await page.mouse.up();
  const after = await box.evaluate((el) => el.style.transform);
  if (before === after) throw new Error("the dragged table did not move");
  return intervals;
}

export async function run() {
  const schema = bigCanvas();
  const bundled = await bundle();
  const browser = await launchBrowser();
  try {
    const opens = [];
    let intervals = [];
    for (let round = 0; round < OPEN_ROUNDS; round++) {
      const { page, errors } = await freshPage(browser, bundled);
      const { ms, transform } = await page.evaluate(openAndTime, { schema, tables: TABLES });
      opens.push(ms);
      if (round === OPEN_ROUNDS - 1) {
        // The last page stays warm for the drag, as a user's would after opening.
        await page.waitForTimeout(500);
        intervals = await dragAcross(page);
        process.stderr.write(`bench: designer fitted view ${transform}\n`);
      }
      if (errors.length > 0) throw new Error(`the page failed: ${errors.map(String).join("; ")}`);
      await page.close();
    }
    const p95 = percentile(intervals, 95);
    process.stderr.write(
      `bench: designer open ms ${JSON.stringify(opens.map((t) => Math.round(t)))}; drag frames ${intervals.length}, ` +
        `median ${median(intervals).toFixed(1)} ms, p95 ${p95.toFixed(1)} ms, max ${Math.max(...intervals).toFixed(1)} ms\n`,
    );
    return [
      [`Designer: open a ${TABLES}-table schema to its first painted, fitted canvas (headless Chromium ${VIEW.width}×${VIEW.height}; ` +
        `median of ${OPEN_ROUNDS} fresh pages, first ${opens[0].toFixed(0)} ms, slowest ${Math.max(...opens).toFixed(0)} ms)`,
        `${median(opens).toFixed(0)} ms`, "", "", "< 1000 ms"],
      [`Designer: frame time while dragging a table across the ${TABLES}-table canvas (p95 of ${intervals.length} frames, ` +
        `${DRAG_STEPS * 2} pointer moves; median ${median(intervals).toFixed(1)} ms)`,
        `${p95.toFixed(1)} ms`, "", "", "< 33 ms"],
    ];
  } finally {
    await browser.close();
  }
}
