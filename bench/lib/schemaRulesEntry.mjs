// What the schema bench loads into the page: the interface's own formula rules and the
// test catalogue, bundled from the sources as the interface's build bundles them.
export { SchemaFormulaRules } from "../../frontend/schemas/domain/SchemaFormulaRules.ts";
export { catalog } from "../../frontend/schemas/testing/formulaCatalog.ts";
