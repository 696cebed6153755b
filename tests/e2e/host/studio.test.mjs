// The chart studio in the real program: a question about a workbook the user loaded is
// answered over the live connection (the page never polls the job while the stream is up),
// and the chart is drawn as SVG by WebKitGTK under the page's content security policy.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { screenshot } from "./lib/app.mjs";
import { programSetup } from "./lib/programSetup.mjs";
import { repoRoot } from "./lib/webdriver.mjs";
import { loadWorkbook } from "./lib/workbooks.mjs";

const setup = programSetup({
  args: ["--job-delay-ms", "300"],
  requestLog: true,
});
const source = join(repoRoot, "tests/e2e/fixtures/sources/Ventas_2024-03.csv");

test("a question is answered over the live connection and drawn as SVG under the page's policy", async () => {
  await loadWorkbook(
    setup.standIn,
    "@ana",
    "Ventas_2024-03.xlsx",
    readFileSync(join(repoRoot, "tests/e2e/fixtures/Ventas_2024-03.xlsx")),
  );
  // One bar per product of the workbook, counted from the file it was made from.
  const products = new Set(
    readFileSync(source, "utf8")
      .trim()
      .split("\n")
      .slice(1)
      .map((line) => line.split(",")[2]),
  );
  await setup.signedIn("@ana", async (s) => {
    await s.run(`
      window.__cspViolations = [];
      document.addEventListener("securitypolicyviolation", (e) =>
        window.__cspViolations.push(e.violatedDirective));`);
    await s.waitFor(`
      const link = [...document.querySelectorAll("nav a")].find((a) => a.textContent.trim() === "Studio");
      if (!link) return false;
      link.click();
      return true;`);
    await s.type("#promptArea", "total por producto en barras");
    await s.waitFor(`
      const send = document.querySelector('button[aria-label="Generar gráficos"]');
      if (!send || send.disabled || document.querySelector("#promptArea").value === "") return false;
      send.click();
      return true;`);
    const bars = await s.waitFor(
      `const marks = document.querySelectorAll("svg .mark-rect path");
       return marks.length > 0 ? marks.length : false;`,
      { timeoutMs: 30_000 },
    );
    assert.equal(bars, products.size);
    await screenshot(s, "studio-host-chart");
    const violations = (await s.run("return window.__cspViolations;")).value;
    assert.deepEqual(violations, []);
  });
  assert.doesNotMatch(setup.standIn.log(), /GET \/visualizer\/charts\/jobs\//);
  assert.match(setup.standIn.log(), /POST \/visualizer\/charts /);
});
