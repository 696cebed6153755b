import { useAtomValue } from "jotai";
import { useEffect } from "react";
import { linkSuggestionsAtom } from "../state/loaderAtoms";
import { LinkSuggestionCard } from "./LinkSuggestionCard";
import { useLoaderExecutors } from "./useLoaderExecutors";

/** Links found between separately uploaded data; nothing at all while there are none. */
export function LinkSuggestionsPanel() {
  const { loadLinkSuggestionsExecutor } = useLoaderExecutors();
  const suggestions = useAtomValue(linkSuggestionsAtom);

  useEffect(() => {
    void loadLinkSuggestionsExecutor.execute();
  }, [loadLinkSuggestionsExecutor]);

  if (suggestions.length === 0) {
    return null;
  }
  return (
    <section className="space-y-3">
      <div>
        <h2 className="text-sm font-semibold text-white">
          Vínculos encontrados entre tus archivos
        </h2>
        <p className="mt-1 text-xs text-zinc-400">
          Estos datos se subieron por separado pero sus valores coinciden. Vincúlalos para poder
          cruzarlos.
        </p>
      </div>
      {suggestions.map((suggestion) => (
        <LinkSuggestionCard key={String(suggestion.id)} suggestion={suggestion} />
      ))}
    </section>
  );
}
