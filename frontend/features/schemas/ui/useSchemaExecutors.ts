import { useExecutors } from "../../../core/registry";
import type { SchemaExecutors } from "../usecases/schemaExecutors";

/** The schema use cases, as the designer's screens read them from the page's registry. */
export function useSchemaExecutors(): SchemaExecutors {
  return useExecutors<SchemaExecutors>();
}
