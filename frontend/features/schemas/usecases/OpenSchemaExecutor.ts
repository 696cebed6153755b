import { AppError } from "../../../core/errors";
import type { AppStore } from "../../../core/state";
import { syncStateOf } from "../domain/fingerprints";
import { GENERATED_STATUS } from "../domain/schemaModel";
import type { NodeSchemaRepository } from "../localDb/NodeSchemaRepository";
import { showOpenSchema } from "../state/designerCells";

/** Puts a stored schema on the canvas. Its assistant history is the panel's to pick up. */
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
  }
}
