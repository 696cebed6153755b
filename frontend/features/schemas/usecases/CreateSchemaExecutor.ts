import { AppError } from "../../../core/errors";
import type { AppStore } from "../../../core/state";
import type { NodeSchemaRepository } from "../localDb/NodeSchemaRepository";
import { NO_OPEN_SCHEMA, resetAssistant, showOpenSchema } from "../state/designerCells";
import type { LoadSchemasExecutor } from "./LoadSchemasExecutor";

/** Makes a new empty local schema and opens it. */
export class CreateSchemaExecutor {
  constructor(
    readonly nodesBucket: Pick<NodeSchemaRepository, "getSchemaByName" | "saveSchema">,
    private readonly store: AppStore,
    readonly loadSchemas: Pick<LoadSchemasExecutor, "execute">,
  ) {}

  /** `name` comes trimmed; names are unique as written (Ventas and ventas may coexist). */
  async execute(name: string): Promise<number> {
    if ((await this.nodesBucket.getSchemaByName(name)) !== undefined) {
      throw new AppError("Nombre duplicado", "Ya existe un schema con ese nombre", 409);
    }
    const id = await this.nodesBucket.saveSchema({
      name,
      nodes: [],
      edges: [],
      cloudStatus: "draft",
      aiReplies: [],
    });
    showOpenSchema(this.store, { ...NO_OPEN_SCHEMA, id, name });
    resetAssistant(this.store);
    await this.loadSchemas.execute();
    return id;
  }
}
