import { AppError } from "../../../core/errors";
import type { AppStore } from "../../../core/state";
import { cloudOnlySchemasAtom } from "../state/designerAtoms";
import { definitionToCanvas, type Canvas } from "../domain/definitionToCanvas";
import { definitionFingerprint, isUsableLayout, layoutFingerprint } from "../domain/fingerprints";
import type { CloudSchema, RelationEdge, TableNode } from "../domain/schemaModel";
import type { NodeSchemaRepository } from "../localDb/NodeSchemaRepository";
import type { LoadSchemasExecutor } from "./LoadSchemasExecutor";

/** The canvas the backend kept, or the definition laid out anew when that is unusable. */
function canvasOf(schema: CloudSchema): Canvas {
  const layout = schema.layout;
  if (isUsableLayout(layout)) {
    const { nodes, edges } = layout as { nodes: TableNode[]; edges: RelationEdge[] };
    return { nodes, edges };
  }
  return definitionToCanvas(schema.definition ?? {});
}

/** Copies a cloud schema onto this machine as a new, synced local schema. */
export class ImportCloudSchemaExecutor {
  constructor(
    readonly nodesBucket: Pick<NodeSchemaRepository, "getSchemaByName" | "saveSchema">,
    private readonly store: AppStore,
    readonly loadSchemas: Pick<LoadSchemasExecutor, "execute">,
  ) {}

  /** Answers the new local id; the caller opens it. */
  async execute(schema: CloudSchema): Promise<number> {
    const { nodes, edges } = canvasOf(schema);
    if (nodes.length === 0) {
      throw new AppError("Schema vacio", "El schema de la nube no tiene tablas", 422);
    }
    const id = await this.nodesBucket.saveSchema({
      name: await this.freeName(schema.name),
      nodes,
      edges,
      cloudId: schema.id,
      cloudStatus: schema.status,
      syncedDefinition: definitionFingerprint(nodes, edges),
      syncedLayout: layoutFingerprint(nodes, edges),
      aiReplies: [],
    });
    this.store.set(
      cloudOnlySchemasAtom,
      this.store.get(cloudOnlySchemasAtom).filter((listed) => listed.id !== schema.id),
    );
    await this.loadSchemas.execute();
    return id;
  }

  /** The cloud name, or "[name] ([n])" with the first n from 2 that no local schema has. */
  private async freeName(name: string): Promise<string> {
    if ((await this.nodesBucket.getSchemaByName(name)) === undefined) {
      return name;
    }
    for (let n = 2; ; n += 1) {
      const candidate = `${name} (${n})`;
      if ((await this.nodesBucket.getSchemaByName(candidate)) === undefined) {
        return candidate;
      }
    }
  }
}
