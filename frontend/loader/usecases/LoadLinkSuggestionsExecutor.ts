import type { AppStore } from "../../core/state";
import type { DocEngineHttpService } from "../api/DocEngineHttpService";
import type { LinkSuggestion } from "../domain/types";
import { linkSuggestionsAtom } from "../loaderAtoms";
import { consoleLogger, type Logger } from "./logger";

/** Reads the pending link suggestions; one read at a time, shared by every caller. */
export class LoadLinkSuggestionsExecutor {
  readonly http: Pick<DocEngineHttpService, "listLinkSuggestions">;
  readonly store: AppStore;
  private loading: Promise<readonly LinkSuggestion[]> | null = null;
  private readonly logger: Logger;

  constructor(
    http: Pick<DocEngineHttpService, "listLinkSuggestions">,
    store: AppStore,
    logger: Logger = consoleLogger,
  ) {
    this.http = http;
    this.store = store;
    this.logger = logger;
  }

  /** The pending suggestions; on failure the list held so far. Never rejects. */
  execute(): Promise<readonly LinkSuggestion[]> {
    if (this.loading === null) {
      this.loading = this.load().finally(() => {
        this.loading = null;
      });
    }
    return this.loading;
  }

  private async load(): Promise<readonly LinkSuggestion[]> {
    try {
      const suggestions = await this.http.listLinkSuggestions();
      this.store.set(linkSuggestionsAtom, suggestions);
      return suggestions;
    } catch (error) {
      this.logger.warn("[vinculos] no se pudieron cargar las sugerencias", error);
      return this.store.get(linkSuggestionsAtom);
    }
  }
}
