import type { SharedCollaborators } from "../../../core/registry";
import type { ValidatorService } from "../../../core/validation/ValidatorService";
import { BucketHttpService } from "../api/BucketHttpService";
import { WorkbookChooser } from "../api/WorkbookChooser";
import { DocEngineHttpService } from "../api/DocEngineHttpService";
import { IngestionReviewService } from "../domain/IngestionReviewService";
import { LinkSuggestionService } from "../domain/LinkSuggestionService";
import { LoadIngestionLimitsExecutor } from "./LoadIngestionLimitsExecutor";
import { LoadIngestionReviewsExecutor } from "./LoadIngestionReviewsExecutor";
import { LoadLinkSuggestionsExecutor } from "./LoadLinkSuggestionsExecutor";
import { consoleLogger, type Logger } from "../../../core/logging";
import { ResolveIngestionReviewExecutor } from "./ResolveIngestionReviewExecutor";
import { ResolveLinkSuggestionExecutor } from "./ResolveLinkSuggestionExecutor";
import { TrackIngestionExecutor } from "./TrackIngestionExecutor";
import { UploadSpreadsheetExecutor } from "./UploadSpreadsheetExecutor";

/** Data loading's use cases, under the keys the executor registry holds them by. */
export interface LoaderExecutors {
  loadIngestionLimitsExecutor: LoadIngestionLimitsExecutor;
  validatorService: ValidatorService;
  workbookChooser: WorkbookChooser;
  uploadSpreadsheetExecutor: UploadSpreadsheetExecutor;
  trackIngestionExecutor: TrackIngestionExecutor;
  loadIngestionReviewsExecutor: LoadIngestionReviewsExecutor;
  resolveIngestionReviewExecutor: ResolveIngestionReviewExecutor;
  ingestionReviewService: IngestionReviewService;
  loadLinkSuggestionsExecutor: LoadLinkSuggestionsExecutor;
  resolveLinkSuggestionExecutor: ResolveLinkSuggestionExecutor;
  linkSuggestionService: LinkSuggestionService;
}

/** The shared collaborators the loader uses, and its own two that tests replace. */
export type LoaderCollaborators = Pick<
  SharedCollaborators,
  "client" | "store" | "notices" | "validatorService"
> & {
  bucket?: BucketHttpService;
  workbookChooser?: WorkbookChooser;
  logger?: Logger;
};

/**
 * Builds every use case of data loading once, over one repository and one store. The
 * tracker is shared: the pipeline registers uploads with it, reviews resume them, and the
 * live effects feed it, so all of them must hold the same instance.
 */
export function createLoaderExecutors(collaborators: LoaderCollaborators): LoaderExecutors {
  const {
    client,
    store,
    notices,
    validatorService,
    bucket = new BucketHttpService(),
    workbookChooser = new WorkbookChooser(),
    logger = consoleLogger,
  } = collaborators;
  const http = new DocEngineHttpService(client);
  const trackIngestionExecutor = new TrackIngestionExecutor(http, store, notices, logger);
  const loadIngestionReviewsExecutor = new LoadIngestionReviewsExecutor(http, store, logger);
  const loadLinkSuggestionsExecutor = new LoadLinkSuggestionsExecutor(http, store, logger);
  const linkSuggestionService = new LinkSuggestionService();
  return {
    loadIngestionLimitsExecutor: new LoadIngestionLimitsExecutor(http, store, logger),
    validatorService,
    workbookChooser,
    uploadSpreadsheetExecutor: new UploadSpreadsheetExecutor(
      http,
      bucket,
      store,
      trackIngestionExecutor,
      logger,
    ),
    trackIngestionExecutor,
    loadIngestionReviewsExecutor,
    resolveIngestionReviewExecutor: new ResolveIngestionReviewExecutor(
      http,
      store,
      trackIngestionExecutor,
      loadIngestionReviewsExecutor,
      notices,
    ),
    ingestionReviewService: new IngestionReviewService(),
    loadLinkSuggestionsExecutor,
    resolveLinkSuggestionExecutor: new ResolveLinkSuggestionExecutor(
      http,
      store,
      linkSuggestionService,
      loadLinkSuggestionsExecutor,
      notices,
    ),
    linkSuggestionService,
  };
}
