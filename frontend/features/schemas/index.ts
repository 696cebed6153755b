// Schema design: what the app wiring uses. It makes the local database (`SarnovaDb`) for
// the shared collaborators, puts `createSchemaExecutors(...)` into the executor registry, adds
// `schemaLiveEffects(registry)` to the live-effects table.

// `SarnovaDb` (./localDb/sarnovaDb) is loaded by the app wiring on first use, not from here:
// the database library stays out of the start-up script.
export {
  createSchemaExecutors,
  type SchemaCollaborators,
  type SchemaExecutors,
} from "./usecases/schemaExecutors";
export { schemaLiveEffects } from "./usecases/schemaLiveEffects";
