// Checks a chart specification the way the page will use it: against the Vega-Lite schema
// that the interface's vega-lite package ships, and through that package's compiler.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { frontendDir } from "./deps.mjs";

const requireFromFrontend = createRequire(join(frontendDir, "package.json"));
const { default: Ajv } = requireFromFrontend("ajv");
const { compile } = await import(pathToFileURL(requireFromFrontend.resolve("vega-lite")).href);
const schema = requireFromFrontend("vega-lite/vega-lite-schema.json");
const validate = new Ajv({ strict: false, validateFormats: false }).compile(schema);

/** Fails, naming `what`, unless `spec` validates against the schema and compiles. */
export function assertDrawableSpec(what, spec) {
  assert.ok(validate(spec), `${what}: ${JSON.stringify(validate.errors?.slice(0, 3))}`);
  assert.doesNotThrow(() => compile(spec), what);
}
