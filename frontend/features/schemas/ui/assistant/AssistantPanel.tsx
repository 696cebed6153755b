import { Spinner } from "../../../../core/controls/Spinner";
import { useAtomValue } from "jotai";
import { AlertTriangle, ArrowUp, ChevronRight, Sparkles, XCircle } from "lucide-react";
import { useEffect, useId, useMemo, useRef, useState, type FormEvent } from "react";
import {
  aiRepliesAtom,
  assistantOpenAtom,
  currentSchemaIdAtom,
  pendingProposalAtom,
  proposalErrorAtom,
  proposalStatusAtom,
  proposalStreamAtom,
} from "../../state/designerAtoms";
import type { PendingProposal } from "../../domain/schemaModel";
import { useSchemaExecutors } from "../useSchemaExecutors";
import { useAssistantActions } from "./useAssistantActions";

const EMPTY_TEXT =
  "Describe lo que necesitás y la IA te explicará acá los pasos que va a seguir sobre el esquema.";

function Bubble({ from, text }: { from: "user" | "assistant"; text: string }) {
  return from === "user" ? (
    <p className="ml-8 self-end rounded-2xl rounded-br-sm bg-primary px-3 py-2 text-sm whitespace-pre-wrap text-black">
      {text}
    </p>
  ) : (
    <p className="mr-8 self-start rounded-2xl rounded-bl-sm bg-white/[0.06] px-3 py-2 text-sm whitespace-pre-wrap text-zinc-200">
      {text}
    </p>
  );
}

const buttonBase =
  "inline-flex h-8 items-center justify-center gap-1.5 rounded-lg px-3 text-xs font-medium transition-colors focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent disabled:cursor-not-allowed";

function ProposalReview({ proposal, busy }: { proposal: PendingProposal; busy: boolean }) {
  const { validateSchemaProposalExecutor } = useSchemaExecutors();
  const { accept, dismiss, askToFix } = useAssistantActions();
  // Checked again here, so what the user accepts is judged as it stands now.
  const check = useMemo(
    () => validateSchemaProposalExecutor.execute(proposal.schema),
    [validateSchemaProposalExecutor, proposal.schema],
  );
  const errors = check.errors.map((error) => error.message);
  const { fixes, warnings } = proposal;

  return (
    <section
      aria-label="Esquema propuesto"
      className="flex flex-col gap-2 border-t border-white/10 pt-3"
    >
      <p className="text-sm text-zinc-200">Esquema propuesto listo para revisar.</p>
      {!check.isValid && (
        <div className="rounded-lg border border-red-500/40 bg-red-500/10 p-2 text-xs text-red-300">
          <p className="flex items-center gap-1.5 font-medium">
            <XCircle aria-hidden="true" className="size-3.5 shrink-0" />
            Corrige esto antes de aceptar:
          </p>
          <ul className="mt-1 list-disc pl-5">
            {errors.map((message, index) => (
              <li key={index}>{message}</li>
            ))}
          </ul>
        </div>
      )}
      {fixes.length > 0 && (
        <details className="group rounded-lg border border-white/10 p-2 text-xs text-zinc-300">
          <summary className="flex cursor-pointer list-none items-center gap-1 rounded focus-visible:outline-2 focus-visible:outline-accent">
            <ChevronRight
              aria-hidden="true"
              className="size-3.5 transition-transform group-open:rotate-90"
            />
            {fixes.length === 1
              ? "Ajusté 1 detalle automáticamente"
              : `Ajusté ${fixes.length} detalles automáticamente`}
          </summary>
          <ul className="mt-1 list-disc pl-5 text-zinc-400">
            {fixes.map((fix, index) => (
              <li key={index}>{fix}</li>
            ))}
          </ul>
        </details>
      )}
      {warnings.length > 0 && (
        <div className="rounded-lg border border-amber-400/40 bg-amber-400/10 p-2 text-xs text-amber-200">
          <p className="flex gap-1.5 font-medium">
            <AlertTriangle aria-hidden="true" className="mt-0.5 size-3.5 shrink-0" />
            {warnings.length === 1
              ? "Quité una fórmula inválida. Puedes aceptar y corregirlas con el botón fx de la columna:"
              : `Quité ${warnings.length} fórmulas inválidas. Puedes aceptar y corregirlas con el botón fx de la columna:`}
          </p>
          <ul className="mt-1 list-disc pl-5">
            {warnings.map((warning, index) => (
              <li key={index}>{warning}</li>
            ))}
          </ul>
        </div>
      )}
      {(warnings.length > 0 || !check.isValid) && (
        <button
          type="button"
          disabled={busy}
          onClick={() => askToFix(proposal, errors)}
          className={`${buttonBase} border border-zinc-800 text-zinc-200 hover:border-zinc-700 hover:bg-white/[0.06] disabled:text-zinc-500`}
        >
          <Sparkles aria-hidden="true" className="size-3.5" />
          Pedirle a la IA que lo arregle
        </button>
      )}
      <div className="flex gap-2">
        <button
          type="button"
          disabled={!check.isValid}
          onClick={() => accept(proposal)}
          className={`${buttonBase} flex-1 bg-primary text-black hover:bg-accent-hover disabled:bg-primary/40 disabled:text-black/70`}
        >
          Aceptar y aplicar
        </button>
        <button
          type="button"
          onClick={dismiss}
          className={`${buttonBase} flex-1 border border-zinc-800 text-zinc-200 hover:border-zinc-700 hover:bg-white/[0.06]`}
        >
          Modificar
        </button>
      </div>
    </section>
  );
}

/** The assistant beside the toolbar: the conversation, the proposal and the input line. */
export function AssistantPanel() {
  const isOpen = useAtomValue(assistantOpenAtom);
  const replies = useAtomValue(aiRepliesAtom);
  const stream = useAtomValue(proposalStreamAtom);
  const status = useAtomValue(proposalStatusAtom);
  const error = useAtomValue(proposalErrorAtom);
  const proposal = useAtomValue(pendingProposalAtom);
  const schemaOpen = useAtomValue(currentSchemaIdAtom) !== null;
  const { send } = useAssistantActions();
  const [text, setText] = useState("");
  const titleId = useId();
  const conversation = useRef<HTMLDivElement>(null);

  const busy = status === "processing";
  const streaming = busy && stream !== "";
  const hasBubbles = replies.length > 0 || streaming;

  useEffect(() => {
    const view = conversation.current;
    if (view !== null) {
      view.scrollTop = view.scrollHeight;
    }
  }, [replies, stream, proposal]);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (text.trim() === "" || busy || !schemaOpen) {
      return;
    }
    send(text);
    setText("");
  };

  return (
    <div
      // Growing the width (not sliding over) is what pushes the toolbar left as it opens.
      className="h-[416px] shrink-0 overflow-hidden transition-[width] duration-300 ease-in-out motion-reduce:transition-none"
      style={{ width: isOpen ? 320 : 0 }}
      data-testid="assistant-panel"
      inert={!isOpen}
      aria-hidden={!isOpen}
    >
      <section
        aria-labelledby={titleId}
        className="flex h-full w-80 flex-col rounded-2xl border border-white/10 bg-panel shadow-2xl shadow-black/60"
      >
        <h2
          id={titleId}
          className="flex items-center gap-2 border-b border-white/10 px-4 py-3 text-sm font-semibold text-white"
        >
          <Sparkles aria-hidden="true" className="size-4 text-primary" />
          Asistente IA
        </h2>
        <div
          ref={conversation}
          role="region"
          aria-label="Conversación con la IA"
          // Scrollable, so it must be reachable to be read with the keyboard.
          tabIndex={0}
          className="flex min-h-0 flex-1 flex-col gap-2 overflow-y-auto px-3 py-3 focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-accent"
        >
          <div role="log" className="flex flex-col gap-2">
            {!hasBubbles && <p className="text-sm text-zinc-400">{EMPTY_TEXT}</p>}
            {replies.map((reply, index) => (
              <div key={index} className="flex flex-col gap-2">
                {reply.userReply !== undefined && <Bubble from="user" text={reply.userReply} />}
                {reply.systemReply !== undefined && (
                  <Bubble from="assistant" text={reply.systemReply} />
                )}
              </div>
            ))}
            {streaming && <Bubble from="assistant" text={stream} />}
          </div>
          {busy && (
            <p className="flex items-center gap-1.5 text-xs text-zinc-400">
              <Spinner className="size-3.5" /> Pensando...
            </p>
          )}
          {error !== null && <p className="text-xs text-red-400">{error}</p>}
          {proposal !== null && <ProposalReview proposal={proposal} busy={busy} />}
        </div>
        <form onSubmit={submit} className="flex gap-2 border-t border-white/10 p-3">
          <input
            type="text"
            aria-label="Mensaje para la IA"
            placeholder={schemaOpen ? "Comienza a escribir..." : "Abre un esquema para usar IA"}
            disabled={busy || !schemaOpen}
            value={text}
            onChange={(event) => setText(event.target.value)}
            className="h-9 min-w-0 flex-1 rounded-lg border border-zinc-800 bg-transparent px-3 text-sm text-white placeholder:text-zinc-500 hover:border-zinc-700 focus:border-accent/70 focus:ring-2 focus:ring-accent/20 focus:outline-none disabled:cursor-not-allowed disabled:opacity-60"
          />
          <button
            type="submit"
            aria-label="Enviar"
            disabled={text.trim() === "" || busy || !schemaOpen}
            className="inline-flex size-9 shrink-0 items-center justify-center rounded-lg bg-primary text-black transition-colors hover:bg-accent-hover focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent disabled:cursor-not-allowed disabled:bg-primary/40"
          >
            {busy ? <Spinner /> : <ArrowUp aria-hidden="true" className="size-4" />}
          </button>
        </form>
      </section>
    </div>
  );
}
