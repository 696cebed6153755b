import { listLoader } from "../../../core/async";
import type { AppStore } from "../../../core/state";
import type { DocEngineHttpService } from "../api/DocEngineHttpService";
import type { LinkSuggestion } from "../domain/types";
import { linkSuggestionsAtom } from "../state/loaderAtoms";
import { consoleLogger, type Logger } from "../../../core/logging";

/** Reads the pending link suggestions; one read at a time, shared by every caller. */
export class LoadLinkSuggestionsExecutor {
  /** The pending suggestions; on failure the list held so far. Never rejects. */
  readonly execute: () => Promise<readonly LinkSuggestion[]>;

  constructor(
    readonly http: Pick<DocEngineHttpService, "listLinkSuggestions">,
    readonly store: AppStore,
    logger: Logger = consoleLogger,
  ) {
    this.execute = listLoader({
      store,
      cell: linkSuggestionsAtom,
      read: () => http.listLinkSuggestions(),
      onFailure: (error) => logger.warn("[vinculos] no se pudieron cargar las sugerencias", error),
    });
  }
}
