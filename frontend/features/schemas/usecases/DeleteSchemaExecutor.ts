import type { AppStore } from "../../../core/state";
import { currentSchemaIdAtom } from "../state/designerAtoms";
import type { NodeSchemaRepository } from "../localDb/NodeSchemaRepository";
import { NO_OPEN_SCHEMA, showOpenSchema } from "../state/designerCells";
import type { LoadSchemasExecutor } from "./LoadSchemasExecutor";

/**
 * Deletes a local schema, closing it when it is open. The cloud copy stays: the next
 * refresh lists it among the cloud-only schemas.
 */
export class DeleteSchemaExecutor {
  constructor(
    readonly nodesBucket: Pick<NodeSchemaRepository, "deleteSchema">,
    private readonly store: AppStore,
    readonly loadSchemas: Pick<LoadSchemasExecutor, "execute">,
  ) {}

  async execute(id: number): Promise<void> {
    await this.nodesBucket.deleteSchema(id);
    if (this.store.get(currentSchemaIdAtom) === id) {
      showOpenSchema(this.store, NO_OPEN_SCHEMA);
    }
    await this.loadSchemas.execute();
  }
}
