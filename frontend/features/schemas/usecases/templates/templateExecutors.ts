import type { TemplateFileSystem } from "../../../../core/host";
import type { AppStore } from "../../../../core/state";
import type { Notices } from "../../../../core/notices";
import { CompleteExcelTemplateExecutor } from "./CompleteExcelTemplateExecutor";
import { GenerateExcelTemplateExecutor } from "./GenerateExcelTemplateExecutor";
import {
  LoadFormulaCatalogExecutor,
  type FormulaCatalogSource,
} from "./LoadFormulaCatalogExecutor";
import { consoleLogger, type Logger } from "../../../../core/logging";
import { RequestExcelTemplateExecutor } from "./RequestExcelTemplateExecutor";
import { ResumePendingTemplatesExecutor } from "./ResumePendingTemplatesExecutor";
import { SelectTemplateDirectoryExecutor } from "./SelectTemplateDirectoryExecutor";
import { TemplateCompletionRegistry } from "./TemplateCompletionRegistry";
import type {
  SaveCurrentSchema,
  SchemaRecords,
  SyncSchema,
  TemplateApi,
  TemplateDownloads,
  TemplateRecords,
} from "./templatePorts";
import { TrackExcelTemplateExecutor, type TrackTimers } from "./TrackExcelTemplateExecutor";
import { ValidateFormulaExecutor } from "./ValidateFormulaExecutor";

/** The formula catalogue and Excel template use cases, under their registry keys. */
export interface TemplateExecutors {
  loadFormulaCatalogExecutor: LoadFormulaCatalogExecutor;
  validateFormulaExecutor: ValidateFormulaExecutor;
  selectTemplateDirectoryExecutor: SelectTemplateDirectoryExecutor;
  requestExcelTemplateExecutor: RequestExcelTemplateExecutor;
  trackExcelTemplateExecutor: TrackExcelTemplateExecutor;
  completeExcelTemplateExecutor: CompleteExcelTemplateExecutor;
  resumePendingTemplatesExecutor: ResumePendingTemplatesExecutor;
  templateCompletionRegistry: TemplateCompletionRegistry;
  generateExcelTemplateExecutor: GenerateExcelTemplateExecutor;
}

/** What they are built over: the schema feature's shared parts and the page's. */
export interface TemplateDeps {
  api: TemplateApi & FormulaCatalogSource;
  schemas: SchemaRecords;
  templates: TemplateRecords;
  /** The host's folder dialog and downloads (`TemplateFileSystem`). */
  files: TemplateDownloads & Pick<TemplateFileSystem, "selectDirectory">;
  store: AppStore;
  notices: Notices;
  saveCurrentSchemaExecutor: SaveCurrentSchema;
  syncSchemaExecutor: SyncSchema;
  logger?: Logger;
  now?: () => number;
  timers?: TrackTimers;
}

/**
 * Builds them once. The registry and the completion are shared by everything that can
 * finish a template (the screen's tracking, the live event, the sign-in resume), which is
 * what makes a template downloaded once and announced once.
 */
export function createTemplateExecutors(deps: TemplateDeps): TemplateExecutors {
  const { api, files, templates, logger = consoleLogger, now = Date.now, timers } = deps;
  const templateCompletionRegistry = new TemplateCompletionRegistry();
  const completeExcelTemplateExecutor = new CompleteExcelTemplateExecutor(
    templates,
    files,
    templateCompletionRegistry,
    now,
  );
  const requestExcelTemplateExecutor = new RequestExcelTemplateExecutor(
    api,
    deps.schemas,
    templates,
    deps.saveCurrentSchemaExecutor,
    deps.syncSchemaExecutor,
    now,
  );
  const trackExcelTemplateExecutor = new TrackExcelTemplateExecutor(
    api,
    completeExcelTemplateExecutor,
    templateCompletionRegistry,
    logger,
    timers,
    now,
  );
  return {
    loadFormulaCatalogExecutor: new LoadFormulaCatalogExecutor(api, deps.store, logger),
    validateFormulaExecutor: new ValidateFormulaExecutor(deps.store),
    selectTemplateDirectoryExecutor: new SelectTemplateDirectoryExecutor(files),
    requestExcelTemplateExecutor,
    trackExcelTemplateExecutor,
    completeExcelTemplateExecutor,
    resumePendingTemplatesExecutor: new ResumePendingTemplatesExecutor(
      api,
      templates,
      completeExcelTemplateExecutor,
      logger,
    ),
    templateCompletionRegistry,
    generateExcelTemplateExecutor: new GenerateExcelTemplateExecutor(
      requestExcelTemplateExecutor,
      trackExcelTemplateExecutor,
      deps.notices,
    ),
  };
}
