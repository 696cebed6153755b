// The stand-in's dashboards on workbooks a user really loads, checked the way the page will
// use them: every chart of every template validates against the Vega-Lite schema the
// interface's vega-lite package ships and compiles with that package, with its data inline;
// key figures carry a number in a format the page knows. No browser: this file talks to
// the stand-in over HTTP.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { before, test } from "node:test";
import { repoRoot } from "./lib/deps.mjs";
import { assertDrawableSpec } from "./lib/vegaLiteCheck.mjs";
import { apiAs, loadThroughApi, newTenantUser } from "./lib/standInApi.mjs";

const fixtures = ["Ventas_2024-03.xlsx", "Clientes.xlsx"];
let api;

before(async () => {
  const { userName } = await newTenantUser("tableros");
  for (const name of fixtures) {
    assert.equal(
      await loadThroughApi(
        userName,
        name,
        readFileSync(join(repoRoot, "tests/e2e/fixtures", name)),
      ),
      "COMPLETED",
      name,
    );
  }
  api = await apiAs(userName);
});

test("every chart of every template is a Vega-Lite specification the page can draw", async () => {
  const { suggestions } = await api("GET", "/dashboard/suggestions");
  assert.ok(suggestions.length >= 8);
  assert.equal(suggestions[0].template.slug, "resumen-ventas");
  assert.equal(suggestions[0].status, "READY", JSON.stringify(suggestions[0]));

  let drawn = 0;
  for (const { template, status } of suggestions) {
    const instance = await api("POST", "/dashboard/instances", {
      templateSlug: template.slug,
      name: "",
    });
    assert.equal(instance.name, template.name);
    const { widgets } = await api("POST", `/dashboard/instances/${instance.id}/render`);
    assert.equal(widgets.length, instance.widgets.length, template.slug);
    for (const widget of widgets) {
      const where = `${template.slug}/${widget.id}`;
      assert.ok(widget.width >= 1 && widget.width <= 12, where);
      assert.ok(widget.height >= 1, where);
      if (widget.type === "kpi") {
        assert.ok(["currency", "percent", "number"].includes(widget.format), where);
        if (status === "READY") assert.equal(typeof widget.value, "number", where);
        continue;
      }
      if (widget.spec === null) {
        assert.notEqual(status, "READY", `${where}: a ready template draws every chart`);
        continue;
      }
      assertDrawableSpec(where, widget.spec);
      const values = widget.spec.data?.values;
      assert.ok(Array.isArray(values) && values.length > 0, `${where}: no data inline`);
      drawn += 1;
    }
  }
  assert.ok(drawn >= 8, `only ${drawn} charts drawn`);
});
