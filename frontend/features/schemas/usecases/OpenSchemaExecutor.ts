import { AppError } from "../../../core/errors";
import type { AppStore } from "../../../core/state";
import { syncStateOf } from "../domain/fingerprints";
import { GENERATED_STATUS } from "../domain/schemaModel";
import type { NodeSchemaRepository } from "../localDb/NodeSchemaRepository";
import { resetAssistant, showOpenSchema } from "../state/designerCells";

/**
 * Puts a stored schema on the canvas with its assistant conversation as stored, also when
 * the schema was already the open one (coming back from the list to the same schema).
 */
export class OpenSchemaExecutor {
  constructor(
    readonly nodesBucket: Pick<NodeSchemaRepository, "getSchema">,
    private readonly store: AppStore,
  ) {}

  async execute(id: number): Promise<void> {
    const record = await this.nodesBucket.getSchema(id);
    if (record === undefined) {
      throw new AppError("Schema no encontrado", "El schema no existe", 404);
    }
    showOpenSchema(this.store, {
      id,
      name: record.name,
      readOnly: record.cloudStatus === GENERATED_STATUS,
      syncState: syncStateOf(record),
      nodes: record.nodes,
      edges: record.edges,
    });
    resetAssistant(this.store, record.aiReplies);
  }
}
