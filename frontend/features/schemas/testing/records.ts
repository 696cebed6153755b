import type { ExcelTemplateRecord, NodeSchema } from "../domain/schemaModel";

/** A local schema record with an empty canvas; `extra` overrides any field. */
export function schemaRecord(name: string, extra: Partial<NodeSchema> = {}): NodeSchema {
  return { name, nodes: [], edges: [], aiReplies: [], ...extra };
}

/** A template request record; `extra` overrides any field. */
export function templateRecord(
  templateId: string,
  extra: Partial<ExcelTemplateRecord> = {},
): ExcelTemplateRecord {
  return {
    templateId,
    schemaId: 1,
    cloudSchemaId: "c-1",
    schemaName: "Ventas",
    fileName: "ventas.xlsx",
    directory: "/tmp",
    definition: "{}",
    definitionHash: "h",
    status: "processing",
    createdAt: 1,
    updatedAt: 1,
    ...extra,
  };
}
