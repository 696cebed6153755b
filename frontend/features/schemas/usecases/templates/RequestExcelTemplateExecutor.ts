import { AppError } from "../../../../core/errors";
import { definitionFingerprint, syncStateOf } from "../../domain/fingerprints";
import { GENERATED_STATUS, type ExcelTemplateRecord } from "../../domain/schemaModel";
import type {
  SaveCurrentSchema,
  SchemaRecords,
  SyncSchema,
  TemplateApi,
  TemplateRecords,
} from "./templatePorts";

/**
 * Asks the backend for an Excel template of a local schema and remembers the request, so
 * that whichever way the result arrives (live event, polling, next sign-in) it can be
 * downloaded into the folder chosen now. The backend builds the template from its own
 * copy, so that copy is brought up to date first.
 */
export class RequestExcelTemplateExecutor {
  constructor(
    private readonly api: Pick<TemplateApi, "requestTemplate">,
    private readonly schemas: SchemaRecords,
    private readonly templates: Pick<TemplateRecords, "save">,
    private readonly saveCurrentSchema: SaveCurrentSchema,
    private readonly syncSchema: SyncSchema,
    private readonly now: () => number = Date.now,
  ) {}

  async execute(schemaId: number, directory: string): Promise<ExcelTemplateRecord> {
    if (directory.trim() === "") {
      throw new AppError("Ruta requerida", "Elige la carpeta donde se guardara el Excel", 422);
    }
    await this.saveCurrentSchema.execute();
    let schema = await this.read(schemaId);
    if (schema.nodes.length === 0) {
      throw new AppError(
        "Schema vacio",
        "Agrega al menos una tabla antes de generar el Excel",
        422,
      );
    }
    // A generated schema is frozen on the backend, which refuses to save it again; its
    // cloud copy is the one the data model was made from.
    if (
      schema.cloudStatus !== GENERATED_STATUS &&
      (!schema.cloudId || syncStateOf(schema) !== "synced")
    ) {
      await this.syncSchema.execute(schemaId);
      schema = await this.read(schemaId);
    }
    const cloudId = schema.cloudId;
    if (!cloudId) {
      throw new AppError("Schema sin sincronizar", "No se pudo guardar el schema en la nube", 409);
    }
    const requested = await this.api.requestTemplate(cloudId);
    const at = this.now();
    const record: ExcelTemplateRecord = {
      templateId: requested.templateId,
      schemaId: schema.id ?? schemaId,
      cloudSchemaId: cloudId,
      schemaName: schema.name,
      fileName: requested.fileName,
      directory,
      definition: definitionFingerprint(schema.nodes, schema.edges),
      definitionHash: requested.definitionHash,
      status: "processing",
      createdAt: at,
      updatedAt: at,
    };
    const id = await this.templates.save(record);
    return { ...record, id };
  }

  private async read(schemaId: number) {
    const schema = await this.schemas.getSchema(schemaId);
    if (schema === undefined) {
      throw new AppError("Schema no encontrado", "El schema no existe", 404);
    }
    return schema;
  }
}
