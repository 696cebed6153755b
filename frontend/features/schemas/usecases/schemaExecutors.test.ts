import { describe, expect, it } from "vitest";
import { schemaRecord, templateRecord } from "../testing/records";
import { schemaHarness } from "../testing/schemaHarness";

describe("createSchemaExecutors", () => {
  // One instance of each: a use case that runs another must run the one the registry holds,
  // or the template flow and the screens would work on different objects.
  it("shares the instances that run each other", () => {
    const { executors } = schemaHarness();
    const pairs: [string, unknown, unknown][] = [
      [
        "sync -> refresh",
        executors.syncSchemaExecutor.refreshCloudSchemas,
        executors.refreshCloudSchemasExecutor,
      ],
      [
        "generate -> refresh",
        executors.generateDataModelExecutor.refreshCloudSchemas,
        executors.refreshCloudSchemasExecutor,
      ],
      [
        "generate -> sync",
        executors.generateDataModelExecutor.syncSchema,
        executors.syncSchemaExecutor,
      ],
      ["create -> load", executors.createSchemaExecutor.loadSchemas, executors.loadSchemasExecutor],
      ["delete -> load", executors.deleteSchemaExecutor.loadSchemas, executors.loadSchemasExecutor],
      [
        "import -> load",
        executors.importCloudSchemaExecutor.loadSchemas,
        executors.loadSchemasExecutor,
      ],
      [
        "save -> repository",
        executors.saveCurrentSchemaExecutor.nodesBucket,
        executors.nodesBucket,
      ],
      ["sync -> repository", executors.syncSchemaExecutor.nodesBucket, executors.nodesBucket],
      ["sync -> API", executors.syncSchemaExecutor.http, executors.dataLoaderApi],
      ["propose -> API", executors.proposeSchemaExecutor.http, executors.dataLoaderApi],
    ];
    for (const [name, used, held] of pairs) {
      expect(used, name).toBe(held);
    }
  });

  it("keeps both repositories on the one database", async () => {
    const { executors, database } = schemaHarness();
    const id = await executors.nodesBucket.saveSchema(schemaRecord("Ventas"));
    await executors.templatesBucket.save(templateRecord("t-1", { schemaId: id }));
    await expect(database.table("nodeSchemas").count()).resolves.toBe(1);
    await expect(database.table("excelTemplates").count()).resolves.toBe(1);
  });
});
