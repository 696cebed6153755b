import type { Notices } from "../../../core/notices";
import type { AppStore } from "../../../core/state";
import type { DocEngineHttpService } from "../api/DocEngineHttpService";
import type { LinkSuggestionService } from "../domain/LinkSuggestionService";
import type { LinkSuggestion } from "../domain/types";
import { linkSuggestionsAtom } from "../state/loaderAtoms";
import { decisionError } from "./decisionError";
import type { LoadLinkSuggestionsExecutor } from "./LoadLinkSuggestionsExecutor";

export const LINK_DECISION_FAILED_MESSAGE = "No se pudo guardar la decisión";

/** Links or declines one suggestion; it leaves the list only once the backend agreed. */
export class ResolveLinkSuggestionExecutor {
  constructor(
    readonly http: Pick<DocEngineHttpService, "resolveLinkSuggestion">,
    readonly store: AppStore,
    readonly service: Pick<LinkSuggestionService, "acceptedMessage">,
    readonly loadSuggestions: Pick<LoadLinkSuggestionsExecutor, "execute">,
    private readonly notices: Notices,
  ) {}

  async execute(suggestion: LinkSuggestion, accept: boolean): Promise<void> {
    let result;
    try {
      result = await this.http.resolveLinkSuggestion(suggestion.id, accept);
    } catch (error) {
      // The suggestion may have been decided elsewhere meanwhile; show the list as it is.
      void this.loadSuggestions.execute();
      throw decisionError(error, LINK_DECISION_FAILED_MESSAGE);
    }
    this.store.set(
      linkSuggestionsAtom,
      this.store.get(linkSuggestionsAtom).filter((item) => item.id !== suggestion.id),
    );
    if (accept) {
      this.notices.success({
        title: "Datos vinculados",
        description: this.service.acceptedMessage(suggestion, result.linked, result.pending),
      });
    }
  }
}
