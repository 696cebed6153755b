import type { AppStore } from "../../../core/state";
import { localSchemasAtom } from "../state/designerAtoms";
import type { NodeSchema } from "../domain/schemaModel";
import type { NodeSchemaRepository } from "../localDb/NodeSchemaRepository";

/** Reads every local schema into the schema list. */
export class LoadSchemasExecutor {
  constructor(
    readonly nodesBucket: Pick<NodeSchemaRepository, "getAllSchemas">,
    private readonly store: AppStore,
  ) {}

  async execute(): Promise<NodeSchema[]> {
    const schemas = await this.nodesBucket.getAllSchemas();
    this.store.set(localSchemasAtom, schemas);
    return schemas;
  }
}
