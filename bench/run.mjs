// Runs every benchmark and prints one Markdown table (pasted into
// docs/performance.md with the command that made it).
import { run as shell } from "./shell.bench.mjs";
import { run as services } from "./services.bench.mjs";
import { run as loader } from "./loader.bench.mjs";
import { run as schemas } from "./schemas.bench.mjs";
import { run as templates } from "./templates.bench.mjs";
import { run as designer } from "./designer.bench.mjs";
import { run as formulaDialog } from "./formulaDialog.bench.mjs";
import { run as charts } from "./charts.bench.mjs";
import { run as dashboards } from "./dashboards.bench.mjs";
import { run as standInMemory } from "./standInMemory.bench.mjs";

const suites = { shell, services, loader, schemas, templates, designer, formulaDialog, charts, dashboards, standInMemory };
const only = process.argv.slice(2);
const rows = [];
for (const [name, run] of Object.entries(suites)) {
  if (only.length > 0 && !only.includes(name)) continue;
  process.stderr.write(`bench: ${name}...\n`);
  rows.push(...(await run()));
}
console.log("| measure | Virelant | baseline | ratio / rate | goal |");
console.log("|---|---|---|---|---|");
for (const r of rows) console.log(`| ${r.join(" | ")} |`);
