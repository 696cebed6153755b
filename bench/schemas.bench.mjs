// Schema design: how long the rules over every formula of a large schema take in the
// page. The designer runs them on each edit of a formula and before a template is
// requested, so they must stay well inside one frame's worth of work for a big model.
//
// The rules are bundled from the interface's sources with its own bundler and run in
// headless Chromium, the engine family of the page users have; no stand-in is needed.
import { fileURLToPath } from "node:url";
import { launchBrowser } from "../tests/e2e/browser/lib/chromium.mjs";
import { frontendDir } from "../tests/e2e/browser/lib/deps.mjs";
import { median } from "./lib/process.mjs";

const TABLES = 200;
const COLUMNS = 20;
// The backend's catalogue has some 70 functions; the test catalogue is padded to that
// size so that name lookups run against a table as big as the real one.
const CATALOG_SIZE = 70;
const WARMUP = 10;

// Every fourth column carries a formula, of the kinds users write: products, rounding,
// conditions, guarded divisions and text joins, in both separator modes and with Spanish
// names; the later ones read the earlier formula columns, so the cycle search has
// dependencies to follow. By column index; the others are plain values.
const FORMULAS = {
  3: { type: "decimal", formula: "{c02}*{c04}" },
  7: { type: "decimal", formula: "REDONDEAR({c03}*1,16;2)" },
  11: { type: "decimal", formula: "IF({c05}>0,{c07}-{c06},0)" },
  15: { type: "decimal", formula: "SI.ERROR({c11}/{c09};0)" },
  19: { type: "string", formula: 'CONCAT({c13}," ",{c14},"-",{c10})' },
};
const TEXT_COLUMNS = new Set([12, 13, 14]);

const tableName = (t) => `tabla_${String(t).padStart(3, "0")}`;

/**
 * A schema of `TABLES` tables of `COLUMNS` columns: the key, a relation column to the
 * table before (picked from a list, so it is one the rules look up), then values and
 * formulas.
 */
export function largeSchema() {
  const tables = [];
  const relations = [];
  for (let t = 0; t < TABLES; t++) {
    const columns = [
      { name: "id", type: "integer" },
      { name: "anterior_id", type: "integer" },
    ];
    for (let c = 2; c < COLUMNS; c++) {
      const name = `c${String(c).padStart(2, "0")}`;
      columns.push({ name, ...(FORMULAS[c] ?? { type: TEXT_COLUMNS.has(c) ? "string" : "decimal" }) });
    }
    if (t > 0) {
      relations.push({ from_table: tableName(t), from_column: "anterior_id", to_table: tableName(t - 1), to_column: "id" });
    }
    tables.push({ name: tableName(t), columns });
  }
  return { tables, relations };
}

async function bundle() {
  const { build } = await import(`${frontendDir}/node_modules/vite/dist/node/index.js`);
  const out = await build({
    configFile: false,
    root: frontendDir,
    logLevel: "silent",
    build: {
      write: false,
      minify: true,
      lib: {
        entry: fileURLToPath(new URL("./lib/schemaRulesEntry.mjs", import.meta.url)),
        formats: ["iife"],
        name: "schemaRulesBench",
        fileName: () => "rules.js",
      },
    },
  });
  const chunks = (Array.isArray(out) ? out : [out]).flatMap((result) => result.output);
  const chunk = chunks.find((item) => item.type === "chunk");
  if (chunk === undefined) throw new Error("the bundle of the formula rules has no code");
  return chunk.code;
}

// Runs in the page: one cold run, the warm-up runs, then the counted ones.
function measure({ definition, size, warmup, rounds }) {
  const { SchemaFormulaRules, catalog } = window.schemaRulesBench;
  const padded = [...catalog];
  for (let i = padded.length; i < size; i++) {
    padded.push({ name: `FN${i}`, aliases: [`FUNCION${i}`], category: "bench", returns: "number", minArgs: 1, maxArgs: -1, description: "" });
  }
  const rules = new SchemaFormulaRules();
  const time = () => {
    const t = performance.now();
    const issues = rules.validate(definition, padded);
    return { ms: performance.now() - t, issues };
  };
  const cold = time();
  for (let i = 0; i < warmup; i++) time();
  const times = [];
  for (let i = 0; i < rounds; i++) times.push(time().ms);
  return { cold: cold.ms, issues: cold.issues, times };
}

export async function run({ rounds = 30 } = {}) {
  const definition = largeSchema();
  const formulas = definition.tables.flatMap((t) => t.columns).filter((c) => c.formula !== undefined).length;
  const code = await bundle();
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.setContent("<!doctype html><title>schema rules</title>");
    await page.addScriptTag({ content: code });
    const { cold, issues, times } = await page.evaluate(measure, { definition, size: CATALOG_SIZE, warmup: WARMUP, rounds });
    // A schema the rules reject stops each formula at its first fault: the timing would
    // then not be of the whole check.
    if (issues.length !== 0) throw new Error(`the bench schema has formula issues: ${JSON.stringify(issues.slice(0, 3))}`);
    process.stderr.write(`bench: schema rules ms ${JSON.stringify({ cold, times: times.map((t) => Number(t.toFixed(2))) })}\n`);
    return [[`Schema formula rules, ${TABLES} tables × ${COLUMNS} columns, ${formulas} formulas, ${CATALOG_SIZE}-function catalogue ` +
      `(headless Chromium; median of ${rounds} after ${WARMUP} warm-up runs; first run ${cold.toFixed(1)} ms, slowest ${Math.max(...times).toFixed(1)} ms)`,
      `${median(times).toFixed(1)} ms`, "", "", "< 20 ms"]];
  } finally {
    await browser.close();
  }
}
