// Schema design: what the app wiring uses. It makes the local database (`SarnovaDb`) for
// the shared collaborators, puts `createSchemaExecutors(...)` into the executor registry, adds
// `schemaLiveEffects(registry)` to the live-effects table.

export { SarnovaDb } from "./localDb/sarnovaDb";
export {
  createSchemaExecutors,
  type SchemaCollaborators,
  type SchemaExecutors,
} from "./usecases/schemaExecutors";
export { schemaLiveEffects } from "./usecases/schemaLiveEffects";
