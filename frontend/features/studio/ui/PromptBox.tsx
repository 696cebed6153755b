import { zodResolver } from "@hookform/resolvers/zod";
import { useAtom } from "jotai";
import { ArrowUp } from "lucide-react";
import { useEffect, useState } from "react";
import { useForm } from "react-hook-form";
import type { ChartProvider } from "../domain/chartModel";
import { sendsRequest } from "../domain/promptKeys";
import { chartPromptSchema, type ChartPromptForm } from "../domain/promptSchema";
import { DEFAULT_CHART_PROVIDER } from "../domain/providers";
import { promptPrefillAtom } from "../state/studioAtoms";
import { ProviderSelect } from "./ProviderSelect";
import { useStudioFacade } from "./useStudioFacade";

export const PROMPT_AREA_ID = "promptArea";
const ERROR_ID = "promptArea-error";

/**
 * The request form under the studio's results. It is disabled only while the start request
 * runs, so a new request can go out while an earlier job is still being worked on.
 */
export function PromptBox() {
  const facade = useStudioFacade();
  const [provider, setProvider] = useState<ChartProvider>(DEFAULT_CHART_PROVIDER);
  const [sending, setSending] = useState(false);
  const [prefill, setPrefill] = useAtom(promptPrefillAtom);
  const {
    register,
    handleSubmit,
    reset,
    setValue,
    setFocus,
    formState: { errors },
  } = useForm<ChartPromptForm>({
    resolver: zodResolver(chartPromptSchema),
    defaultValues: { queryPrompt: "" },
  });

  // A question picked in the analysis guide lands here as if typed, ready to be adjusted.
  useEffect(() => {
    if (prefill === null) {
      return;
    }
    setValue("queryPrompt", prefill, {
      shouldDirty: true,
      shouldTouch: true,
      shouldValidate: true,
    });
    setFocus("queryPrompt");
    setPrefill(null);
  }, [prefill, setValue, setFocus, setPrefill]);

  const send = handleSubmit(async ({ queryPrompt }) => {
    setSending(true);
    try {
      if (await facade.submitChartRequest(queryPrompt, provider)) {
        reset({ queryPrompt: "" });
      }
    } finally {
      setSending(false);
    }
  });

  const message = errors.queryPrompt?.message;
  return (
    <form
      noValidate
      onSubmit={(event) => void send(event)}
      className="mx-auto flex w-full max-w-3xl shrink-0 flex-col gap-2 rounded-2xl border border-zinc-800 bg-panel p-3 transition-colors focus-within:border-primary/40"
    >
      <textarea
        id={PROMPT_AREA_ID}
        {...register("queryPrompt")}
        aria-label="Describe el gráfico que deseas generar"
        aria-invalid={message !== undefined}
        aria-describedby={message !== undefined ? ERROR_ID : undefined}
        placeholder="Describe el gráfico que deseas generar"
        onKeyDown={(event) => {
          if (sendsRequest({ ...event, isComposing: event.nativeEvent.isComposing })) {
            event.preventDefault();
            void send();
          }
        }}
        disabled={sending}
        className="h-20 w-full resize-none bg-transparent px-1 text-sm text-white placeholder:text-zinc-500 focus:outline-none disabled:opacity-60"
      />
      {message !== undefined ? (
        <p id={ERROR_ID} role="alert" className="px-1 text-xs text-red-400">
          {message}
        </p>
      ) : null}
      <div className="flex items-center justify-end gap-2">
        <ProviderSelect onChange={setProvider} />
        <button
          type="submit"
          aria-label="Generar gráficos"
          disabled={sending}
          className="flex size-8 items-center justify-center rounded-lg bg-accent text-black transition-colors hover:bg-accent-hover focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent disabled:cursor-not-allowed disabled:bg-accent/50"
        >
          <ArrowUp aria-hidden="true" className="size-4" />
        </button>
      </div>
    </form>
  );
}
