// What the schema bench loads into the page: the interface's own formula rules and the
// test catalogue, bundled from the sources as the interface's build bundles them.
export { SchemaFormulaRules } from "../../frontend/features/schemas/domain/SchemaFormulaRules.ts";
export { catalog } from "../../frontend/features/schemas/testing/formulaCatalog.ts";
