import { acceptedMessage, coverageText, linkSource, linkTarget, missingCount } from "./linkTexts";
import type { LinkSuggestion } from "./types";

/** The texts of the link cards and of the link notice; pure, kept together for the registry. */
export class LinkSuggestionService {
  source(suggestion: LinkSuggestion): string {
    return linkSource(suggestion);
  }

  target(suggestion: LinkSuggestion): string {
    return linkTarget(suggestion);
  }

  coverage(suggestion: LinkSuggestion): string {
    return coverageText(suggestion);
  }

  missing(suggestion: LinkSuggestion): number {
    return missingCount(suggestion);
  }

  acceptedMessage(suggestion: LinkSuggestion, linked: number, pending: number): string {
    return acceptedMessage(suggestion, linked, pending);
  }
}
