// A dashboard in the real program: made from a ready template over a workbook the user
// loaded, opened from the list, and every chart of it drawn as SVG by WebKitGTK under the
// page's content security policy.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { screenshot } from "./lib/app.mjs";
import { programSetup } from "./lib/programSetup.mjs";
import { repoRoot } from "./lib/webdriver.mjs";
import { loadWorkbook } from "./lib/workbooks.mjs";
import { PAINT_EACH_CHART } from "../lib/charts.mjs";

const setup = programSetup({ args: ["--job-delay-ms", "300"] });

/** Calls the stand-in's dashboards endpoints as the user whose token is given. */
async function dashboardCall(token, method, path, body) {
  const response = await fetch(`${setup.standIn.baseUrl}/dashboard${path}`, {
    method,
    headers: {
      Authorization: `Bearer ${token}`,
      "Content-Type": "application/json",
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  assert.ok(response.ok, `${method} ${path}: ${response.status}`);
  return response.json();
}

test("a dashboard opened from the list draws all its charts under the page's policy", async () => {
  const token = await loadWorkbook(
    setup.standIn,
    "@ana",
    "Ventas_2024-03.xlsx",
    readFileSync(join(repoRoot, "tests/e2e/fixtures/Ventas_2024-03.xlsx")),
  );
  const { suggestions } = await dashboardCall(token, "GET", "/suggestions");
  const ready = suggestions.find((s) => s.template.slug === "resumen-ventas");
  assert.equal(ready?.status, "READY");
  const instance = await dashboardCall(token, "POST", "/instances", {
    templateSlug: "resumen-ventas",
    name: "Ventas en el programa",
  });
  const { widgets } = await dashboardCall(
    token,
    "POST",
    `/instances/${instance.id}/render`,
  );
  const charts = widgets.filter((w) => w.type !== "kpi" && w.spec).length;
  const figures = widgets.filter((w) => w.type === "kpi").length;
  assert.ok(charts > 0 && figures > 0);

  await setup.signedIn("@ana", async (s) => {
    await s.run(`
      window.__cspViolations = [];
      document.addEventListener("securitypolicyviolation", (e) =>
        window.__cspViolations.push(e.violatedDirective));`);
    await s.waitFor(`
      const open = document.querySelector('button[title="Ver tablero"], button[aria-label="Ver tablero"]');
      if (!open) return false;
      open.click();
      return true;`);
    const shown = (await s.run(PAINT_EACH_CHART, charts)).value;
    assert.equal(shown.areas, charts);
    assert.equal(shown.painted, charts);
    const heading = await s.run(
      `return document.querySelector("h1")?.textContent;`,
    );
    assert.equal(heading.value, "Ventas en el programa");
    await screenshot(s, "dashboard-host-view");
    const violations = (await s.run("return window.__cspViolations;")).value;
    assert.deepEqual(violations, []);
  });
});
