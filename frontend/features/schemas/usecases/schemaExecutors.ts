import { TemplateFileSystem } from "../../../core/host";
import type { SharedCollaborators } from "../../../core/registry";
import { DataLoaderApi } from "../api/DataLoaderApi";
import { SchemaValidator } from "../domain/SchemaValidator";
import { ExcelTemplateRepository } from "../localDb/ExcelTemplateRepository";
import { NodeSchemaRepository } from "../localDb/NodeSchemaRepository";
import { CreateSchemaExecutor } from "./CreateSchemaExecutor";
import { DeleteSchemaExecutor } from "./DeleteSchemaExecutor";
import { GenerateDataModelExecutor } from "./GenerateDataModelExecutor";
import { ImportCloudSchemaExecutor } from "./ImportCloudSchemaExecutor";
import { LoadSchemasExecutor } from "./LoadSchemasExecutor";
import { OpenSchemaExecutor } from "./OpenSchemaExecutor";
import { ProposeSchemaExecutor } from "./ProposeSchemaExecutor";
import { RefreshCloudSchemasExecutor } from "./RefreshCloudSchemasExecutor";
import { SaveCurrentSchemaExecutor } from "./SaveCurrentSchemaExecutor";
import { schemaProposalOutcome, type SchemaProposalOutcome } from "./schemaProposalOutcome";
import { SyncSchemaExecutor } from "./SyncSchemaExecutor";
import {
  createTemplateExecutors,
  type TemplateDeps,
  type TemplateExecutors,
} from "./templates/templateExecutors";
import { ValidateSchemaFormulasExecutor } from "./ValidateSchemaFormulasExecutor";
import { ValidateSchemaProposalExecutor } from "./ValidateSchemaProposalExecutor";

/** The schema design use cases, under the keys the executor registry holds them by. */
export interface SchemaExecutors extends SchemaProposalOutcome, TemplateExecutors {
  loadSchemasExecutor: LoadSchemasExecutor;
  createSchemaExecutor: CreateSchemaExecutor;
  openSchemaExecutor: OpenSchemaExecutor;
  saveCurrentSchemaExecutor: SaveCurrentSchemaExecutor;
  deleteSchemaExecutor: DeleteSchemaExecutor;
  syncSchemaExecutor: SyncSchemaExecutor;
  refreshCloudSchemasExecutor: RefreshCloudSchemasExecutor;
  importCloudSchemaExecutor: ImportCloudSchemaExecutor;
  generateDataModelExecutor: GenerateDataModelExecutor;
  proposeSchemaExecutor: ProposeSchemaExecutor;
  validateSchemaFormulasExecutor: ValidateSchemaFormulasExecutor;
  validateSchemaProposalExecutor: ValidateSchemaProposalExecutor;
  /** The shared pieces the template use cases are built over. */
  nodesBucket: NodeSchemaRepository;
  templatesBucket: ExcelTemplateRepository;
  dataLoaderApi: DataLoaderApi;
}

/** The shared collaborators the schema feature uses; tests may replace the backend API. */
export type SchemaCollaborators = Pick<
  SharedCollaborators,
  "client" | "store" | "notices" | "database"
> &
  Partial<Pick<SharedCollaborators, "host">> & {
    dataLoaderApi?: DataLoaderApi;
    /** The host's folder dialog and downloads, for the templates; tests pass a fake. */
    templateFiles?: TemplateDeps["files"];
  };

/**
 * Builds every schema use case once, over one connection to the local database (Dexie opens
 * it on the first query), one pair of repositories and one backend API. Instances are
 * shared where one use case runs another, so the registry holds exactly one of each.
 */
export function createSchemaExecutors(collaborators: SchemaCollaborators): SchemaExecutors {
  const { client, store, notices, database } = collaborators;
  const nodesBucket = new NodeSchemaRepository(database);
  const templatesBucket = new ExcelTemplateRepository(database);
  const dataLoaderApi = collaborators.dataLoaderApi ?? new DataLoaderApi(client);

  const loadSchemasExecutor = new LoadSchemasExecutor(nodesBucket, store);
  const refreshCloudSchemasExecutor = new RefreshCloudSchemasExecutor(
    nodesBucket,
    dataLoaderApi,
    store,
  );
  const syncSchemaExecutor = new SyncSchemaExecutor(
    nodesBucket,
    dataLoaderApi,
    refreshCloudSchemasExecutor,
  );
  const saveCurrentSchemaExecutor = new SaveCurrentSchemaExecutor(nodesBucket, store);
  const validateSchemaFormulasExecutor = new ValidateSchemaFormulasExecutor(store);
  const validateSchemaProposalExecutor = new ValidateSchemaProposalExecutor(
    new SchemaValidator(),
    validateSchemaFormulasExecutor,
  );
  return {
    loadSchemasExecutor,
    createSchemaExecutor: new CreateSchemaExecutor(nodesBucket, store, loadSchemasExecutor),
    openSchemaExecutor: new OpenSchemaExecutor(nodesBucket, store),
    saveCurrentSchemaExecutor,
    deleteSchemaExecutor: new DeleteSchemaExecutor(nodesBucket, store, loadSchemasExecutor),
    syncSchemaExecutor,
    refreshCloudSchemasExecutor,
    importCloudSchemaExecutor: new ImportCloudSchemaExecutor(
      nodesBucket,
      store,
      loadSchemasExecutor,
    ),
    generateDataModelExecutor: new GenerateDataModelExecutor(
      nodesBucket,
      dataLoaderApi,
      syncSchemaExecutor,
      refreshCloudSchemasExecutor,
    ),
    proposeSchemaExecutor: new ProposeSchemaExecutor(dataLoaderApi, store),
    validateSchemaFormulasExecutor,
    validateSchemaProposalExecutor,
    ...schemaProposalOutcome(store, notices, validateSchemaProposalExecutor),
    nodesBucket,
    templatesBucket,
    dataLoaderApi,
    // The template flow saves and syncs through the same instances the screens use.
    ...createTemplateExecutors({
      api: dataLoaderApi,
      schemas: nodesBucket,
      templates: templatesBucket,
      files: collaborators.templateFiles ?? new TemplateFileSystem(collaborators.host?.files),
      store,
      notices,
      saveCurrentSchemaExecutor,
      syncSchemaExecutor,
    }),
  };
}
