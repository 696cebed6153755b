import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { Linter } from "eslint";
import { afterAll, describe, expect, it } from "vitest";
import { featureBoundaries } from "./featureBoundaries.js";

// A project of its own, so that the features are exactly the folders made here.
const root = fs.mkdtempSync(path.join(os.tmpdir(), "feature-boundaries-"));
for (const feature of ["alpha", "beta"]) {
  fs.mkdirSync(path.join(root, "features", feature), { recursive: true });
}
afterAll(() => fs.rmSync(root, { recursive: true, force: true }));

function problems(file, source) {
  const linter = new Linter({ cwd: root });
  const config = [
    {
      files: ["**/*.js"],
      plugins: { virelant: { rules: { "feature-boundaries": featureBoundaries } } },
      rules: { "virelant/feature-boundaries": "error" },
    },
  ];
  return linter
    .verify(`import x from "${source}";\nexport default x;\n`, config, path.join(root, file))
    .map((problem) => problem.message);
}

describe("feature boundaries", () => {
  it.each([
    ["a feature its own files", "features/alpha/ui/a.js", "../domain/b.js", null],
    ["a feature the core", "features/alpha/ui/a.js", "../../../core/api/index.js", null],
    ["the app wiring a feature", "src/routes.js", "../features/beta/index.js", null],
    ["the core itself", "core/api/a.js", "../state/b.js", null],
    ["a feature another feature", "features/alpha/ui/a.js", "../../beta/ui/b.js", '"beta"'],
    ["a feature the app wiring", "features/beta/a.js", "../../src/routes.js", "(src)"],
    ["the core a feature", "core/api/a.js", "../../features/alpha/a.js", '"alpha"'],
    ["a feature a file outside any feature", "features/alpha/a.js", "../loose.js", "features/"],
  ])("%s: %s imports %s", (_label, file, source, flagged) => {
    const found = problems(file, source);
    if (flagged === null) {
      expect(found).toEqual([]);
    } else {
      expect(found).toHaveLength(1);
      expect(found[0]).toContain(flagged);
    }
  });

  it("takes a new folder of features/ as a feature of its own", () => {
    const source = "../gamma/a.js";
    expect(problems("features/alpha/a.js", source)).toEqual([
      expect.stringContaining("a file outside any feature"),
    ]);
    fs.mkdirSync(path.join(root, "features", "gamma"));
    expect(problems("features/alpha/a.js", source)).toEqual([
      expect.stringContaining('"alpha" may not import from "gamma"'),
    ]);
  });
});
