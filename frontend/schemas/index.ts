// Schema design: what the app wiring uses. It makes the local database (`SarnovaDb`) for
// the shared collaborators and puts `createSchemaExecutors(...)` into the executor registry.

export { SarnovaDb } from "./store/sarnovaDb";
export {
  createSchemaExecutors,
  type SchemaCollaborators,
  type SchemaExecutors,
} from "./usecases/schemaExecutors";
