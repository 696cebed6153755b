// Fails the build when dist/ is not the file set the desktop host packs: index.html and, in
// assets/, the start-up script module with one chunk per lazy screen, one stylesheet, two
// woff2 font faces and the logo mark PNG, all with content-hashed names. A stray chunk, an inlined asset or a source map would
// otherwise slip into the executable unnoticed.
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { fileURLToPath } from "node:url";

const dist = fileURLToPath(new URL("../dist/", import.meta.url));
// Vite names hashed files "<name>-<hash>.<ext>" with an 8-character base64url hash.
const HASHED = /^[\w.-]+-[\w-]{8}\.(js|css|woff2|png)$/;
const EXPECTED_KINDS = { css: 1, woff2: 2, png: 1 };
// The screens loaded on demand, each in its own chunk named after its module. A chunk not
// listed here means a library or a screen split off without anyone deciding it. The bundler
// puts the modules that the same set of lazy screens share into one chunk, named after its
// first module:
// - "DashboardsSection": the dashboards' frame with both of their pages;
// - "VegaChart": Vega, Vega-Lite and vega-embed, drawn by the studio and, loaded with the
//   first chart a dashboard draws, by the dashboards;
// - "ExportableChart": a chart with its "Exportar" menu and off-screen drawing, drawn by
//   the studio and loaded by the dashboards with their first chart or export;
// - "d3-ease": the d3 modules that the designer's graph editor and Vega both use;
// - "arrow-up", "arrow-left": one icon each, the first shared by the designer and the
//   studio, the second by the designer and the dashboards (a few hundred bytes each).
// - "LoaderSection", "LoaderPage", "AccountPage": the screens with the first dropdowns;
// - "SelectOptionList": the listbox library (Headless UI, with floating-ui and its focus
//   helpers), loaded with the first screen that shows a dropdown;
// - "sarnovaDb": the local database library with its declaration, loaded by the first
//   schema use case that reads it (the designer, the template resume);
// - "dist" (sileo's own module name): the notices with their animation engine, loaded
//   with the signed-in layout's viewport or the first notice;
// - "saveWithNotice": a chart's "Exportar" menu (Headless UI's menu) and the saving of an
//   export, which the studio and the dashboards share;
// - "use-text-value": the part of Headless UI that its listbox (the dropdowns) and its
//   menu (the export menus) share.
// Below SHARED_PIECE_BYTES a chunk is a shared piece (an icon, a button) that several lazy
// screens use and the start-up script does not; no library fits in that.
const LAZY_CHUNKS = [
  "DesignerPage",
  "StudioPage",
  "DashboardsSection",
  "VegaChart",
  "ExportableChart",
  "d3-ease",
  "LoaderSection",
  "LoaderPage",
  "AccountPage",
  "SelectOptionList",
  "sarnovaDb",
  "dist",
  "saveWithNotice",
  "use-text-value",
];
const SHARED_PIECE_BYTES = 4096;
// What sign-in does not need, by a text only that library's code holds: the start-up
// script must not carry it.
const NOT_AT_START_UP = [
  ["Headless UI", "headlessui-"],
  ["floating-ui", "floating-ui"],
  ["Dexie", "DexieError"],
  ["motion", "data-framer"],
];
const LOGO = { width: 256, height: 329 };

function listFiles(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    return entry.isDirectory() ? listFiles(path) : [relative(dist, path)];
  });
}

function pngSize(path) {
  const bytes = readFileSync(path);
  const signature = "89504e470d0a1a0a";
  if (bytes.subarray(0, 8).toString("hex") !== signature) {
    return null;
  }
  // IHDR is always the first chunk: width and height follow its type at bytes 16 and 20.
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

function check() {
  const problems = [];
  let files;
  try {
    files = listFiles(dist).sort();
  } catch (error) {
    return [`cannot read ${dist}: ${error.message}`];
  }

  const assets = [];
  for (const file of files) {
    if (file === "index.html") continue;
    const [folder, name, ...deeper] = file.split("/");
    if (folder !== "assets" || name === undefined || deeper.length > 0) {
      problems.push(`unexpected file ${file}`);
    } else if (!HASHED.test(name)) {
      problems.push(`unexpected or unhashed asset ${file}`);
    } else {
      assets.push(name);
    }
  }
  if (!files.includes("index.html")) {
    problems.push("missing index.html");
  }

  const byKind = {};
  for (const name of assets) {
    const kind = name.slice(name.lastIndexOf(".") + 1);
    (byKind[kind] ??= []).push(name);
  }
  for (const [kind, count] of Object.entries(EXPECTED_KINDS)) {
    const found = byKind[kind]?.length ?? 0;
    if (found !== count) {
      problems.push(`expected ${count} .${kind} file(s) in assets/, found ${found}`);
    }
  }
  if (problems.length > 0) {
    return problems;
  }

  const [stylesheet] = byKind.css;
  const html = readFileSync(join(dist, "index.html"), "utf8");
  const scripts = byKind.js ?? [];
  const entries = scripts.filter((name) => html.includes(`src="/assets/${name}"`));
  if (entries.length !== 1) {
    return [
      ...problems,
      `index.html must load exactly one script of assets/, found ${entries.length}`,
    ];
  }
  const [script] = entries;
  // The content hash is eight characters of base64url, so it may hold "-" itself.
  const chunkName = (name) => name.replace(/-[\w-]{8}\.js$/, "");
  const lazy = scripts
    .filter((name) => name !== script)
    .filter(
      (name) =>
        LAZY_CHUNKS.includes(chunkName(name)) ||
        statSync(join(dist, "assets", name)).size >= SHARED_PIECE_BYTES,
    )
    .map(chunkName)
    .sort();
  if (lazy.join() !== [...LAZY_CHUNKS].sort().join()) {
    problems.push(
      `expected the lazy chunks ${LAZY_CHUNKS.join(", ")}, found ${lazy.join(", ") || "none"}`,
    );
  }
  if (!html.includes(`href="/assets/${stylesheet}"`)) {
    problems.push(`index.html does not link /assets/${stylesheet}`);
  }
  if ((html.match(/<script\b/g) ?? []).length !== 1) {
    problems.push("index.html must hold exactly one script element (no inline scripts)");
  }
  if ((html.match(/<link\b[^>]*rel="stylesheet"/g) ?? []).length !== 1) {
    problems.push("index.html must link exactly one stylesheet");
  }

  const css = readFileSync(join(dist, "assets", stylesheet), "utf8");
  for (const font of byKind.woff2) {
    if (!css.includes(`/assets/${font}`)) {
      problems.push(`the stylesheet does not use the font ${font}`);
    }
  }

  const [logo] = byKind.png;
  const size = pngSize(join(dist, "assets", logo));
  if (size === null || size.width !== LOGO.width || size.height !== LOGO.height) {
    problems.push(`the logo mark ${logo} is not a ${LOGO.width} x ${LOGO.height} PNG`);
  }
  const js = readFileSync(join(dist, "assets", script), "utf8");
  if (!js.includes(`/assets/${logo}`)) {
    problems.push(`the script does not use the logo mark ${logo}`);
  }
  for (const [library, marker] of NOT_AT_START_UP) {
    if (js.includes(marker)) {
      problems.push(`the start-up script carries ${library}, which sign-in does not need`);
    }
  }
  return problems;
}

const problems = check();
if (problems.length > 0) {
  console.error("check-dist: dist/ is not the packed file set:");
  for (const problem of problems) console.error(`  - ${problem}`);
  process.exit(1);
}
for (const file of listFiles(dist).sort()) {
  console.log(`check-dist: ${file} ${statSync(join(dist, file)).size} bytes`);
}
