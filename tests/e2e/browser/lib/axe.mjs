// The accessibility check every browser test runs: axe finds no WCAG 2.x A or AA violation
// on the page, or inside `include` (a selector) when given.
import assert from "node:assert/strict";
import { AxeBuilder } from "./deps.mjs";

const TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa"];

/**
 * Waits until the page is at rest: no side sheet sliding in or out, and no transition or animation
 * with an end still running. Text that is fading in is half transparent, and axe would
 * measure its contrast against the background mid-way. Endless animations (a spinner, a
 * skeleton's pulse) never settle and are left alone.
 */
export async function settled(page) {
  await page.waitForFunction(
    () =>
      document.querySelector('[data-side-sheet]:not([data-state="open"])') === null &&
      document
        .getAnimations()
        .every(
          (animation) =>
            animation.playState !== "running" ||
            animation.effect?.getComputedTiming().endTime === Infinity,
        ),
    null,
    { polling: "raf", timeout: 10_000 },
  );
}

export async function assertNoViolations(page, state, { include } = {}) {
  await settled(page);
  let builder = new AxeBuilder({ page }).withTags(TAGS);
  if (include !== undefined) builder = builder.include(include);
  const { violations } = await builder.analyze();
  const summary = violations.map(
    (v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`,
  );
  assert.deepEqual(summary, [], `axe violations on ${state}`);
}
