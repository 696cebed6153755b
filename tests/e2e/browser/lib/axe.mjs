// The accessibility check every browser test runs: axe finds no WCAG 2.x A or AA violation
// on the page, or inside `include` (a selector) when given.
import assert from "node:assert/strict";
import { AxeBuilder } from "./deps.mjs";

const TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa"];

export async function assertNoViolations(page, state, { include } = {}) {
  let builder = new AxeBuilder({ page }).withTags(TAGS);
  if (include !== undefined) builder = builder.include(include);
  const { violations } = await builder.analyze();
  const summary = violations.map(
    (v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`,
  );
  assert.deepEqual(summary, [], `axe violations on ${state}`);
}
