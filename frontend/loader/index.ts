// Data loading: what the rest of the interface may use. The shell mounts `LoaderSection`
// for "/loader", adds `loaderLiveEffects(loaderExecutors)` to its live-effects table, and a
// registry takes the use cases from `createLoaderExecutors`.

export { LoaderSection } from "./ui/LoaderSection";
export { LoaderPage } from "./ui/LoaderPage";
export { LoaderRail } from "./ui/LoaderRail";
export { UploadForm } from "./ui/UploadForm";
export { DocumentStatusCard } from "./ui/DocumentStatusCard";
export { IngestionReviewsPanel } from "./ui/IngestionReviewsPanel";
export { LinkSuggestionsPanel } from "./ui/LinkSuggestionsPanel";
export { LoaderExecutorsProvider, useLoaderExecutors } from "./ui/LoaderExecutorsContext";
export { LOADER_PAGES, LOAD_FILE_PATH, DESIGN_PATH } from "./ui/loaderPages";

export {
  createLoaderExecutors,
  type LoaderCollaborators,
  type LoaderExecutors,
} from "./usecases/loaderExecutors";
export { loaderExecutors } from "./usecases/defaultLoaderExecutors";
export {
  handleIngestionCompleted,
  handleIngestionRecord,
  loaderLiveEffects,
  pollIngestionTracker,
  type IngestionEventDeps,
  type IngestionLiveDeps,
  type LoaderLiveEffectsOptions,
} from "./usecases/ingestionLiveEffects";

export { DocEngineHttpService } from "./api/DocEngineHttpService";
export { BucketHttpService, UPLOAD_CONTENT_TYPE } from "./api/BucketHttpService";
export { ValidatorService } from "./domain/ValidatorService";
export { formatFileSize, ALLOWED_EXTENSIONS } from "./domain/fileCheck";
export { ingestionFailureText } from "./domain/ingestionTexts";
export { DEFAULT_INGESTION_LIMITS, type IngestionLimits } from "./domain/ingestionLimits";
export type { IngestionReview, LinkSuggestion, TrackedUpload } from "./domain/types";
export {
  documentStagedAtom,
  ingestionLimitsAtom,
  ingestionReviewsAtom,
  linkSuggestionsAtom,
  stagedFileNameAtom,
  trackedUploadsAtom,
  uploadProgressAtom,
} from "./loaderAtoms";
