import { useStore } from "jotai";
import { useMemo } from "react";
import {
  aiRepliesAtom,
  canvasEdgesAtom,
  canvasFitRequestAtom,
  canvasNodesAtom,
  currentSchemaIdAtom,
  excelDialogOpenAtom,
  localSchemasAtom,
  pendingProposalAtom,
  proposalErrorAtom,
  proposalStatusAtom,
  proposalStreamAtom,
} from "../../state/designerAtoms";
import { fixRequestText, withSystemReply, withUserReply } from "../../domain/assistantHistory";
import type { AiReply, PendingProposal, SchemaDefinition } from "../../domain/schemaModel";
import { useSchemaExecutors } from "../useSchemaExecutors";

export interface AssistantActions {
  /** Asks the assistant; `definition` is sent instead of the canvas when given. */
  send(text: string, definition?: SchemaDefinition): void;
  /** Records the explanation that just finished streaming as the assistant's answer. */
  recordAnswer(): void;
  /** Sends the proposal's problems back, together with the proposal as it came. */
  askToFix(proposal: PendingProposal, structuralErrors: readonly string[]): void;
  accept(proposal: PendingProposal): void;
  /** Leaves the proposal on the canvas for the user to edit by hand. */
  dismiss(): void;
}

/**
 * What the assistant panel and its session do to the designer state. The history is kept
 * with the schema: every change is saved and mirrored into the schema list, so opening the
 * schema again (which reads the list) shows it.
 */
export function useAssistantActions(): AssistantActions {
  const store = useStore();
  const { saveCurrentSchemaExecutor, proposeSchemaExecutor } = useSchemaExecutors();

  return useMemo(() => {
    const storeHistory = (history: AiReply[]) => {
      store.set(aiRepliesAtom, history);
      const schemaId = store.get(currentSchemaIdAtom);
      if (schemaId === null) {
        return;
      }
      saveCurrentSchemaExecutor
        .execute()
        .then(() => {
          store.set(localSchemasAtom, (schemas) =>
            schemas.map((schema) =>
              schema.id === schemaId ? { ...schema, aiReplies: history } : schema,
            ),
          );
        })
        .catch((error: unknown) => {
          console.error("[AIPlanner] no se pudo guardar historial", error);
        });
    };

    const send = (text: string, definition?: SchemaDefinition) => {
      const request = text.trim();
      if (
        request === "" ||
        store.get(proposalStatusAtom) === "processing" ||
        store.get(currentSchemaIdAtom) === null
      ) {
        return;
      }
      storeHistory(withUserReply(store.get(aiRepliesAtom), request, Date.now()));
      store.set(proposalStreamAtom, "");
      store.set(proposalStatusAtom, "processing");
      store.set(proposalErrorAtom, null);
      store.set(pendingProposalAtom, null);
      // A failure to start is already shown by the use case (status and error).
      proposeSchemaExecutor.execute(request, definition).catch(() => undefined);
    };

    return {
      send,
      recordAnswer() {
        const stream = store.get(proposalStreamAtom);
        if (store.get(currentSchemaIdAtom) === null || stream === "") {
          return;
        }
        const next = withSystemReply(store.get(aiRepliesAtom), stream, Date.now());
        if (next !== null) {
          storeHistory(next);
        }
      },
      askToFix(proposal, structuralErrors) {
        const text = fixRequestText(structuralErrors, proposal.warnings);
        if (text !== null) {
          const received = (proposal.original ?? proposal.schema) as SchemaDefinition;
          send(text, received);
        }
      },
      accept(proposal) {
        store.set(proposalErrorAtom, null);
        store.set(canvasNodesAtom, proposal.nodes);
        store.set(canvasEdgesAtom, proposal.edges);
        store.set(canvasFitRequestAtom, (count) => count + 1);
        store.set(pendingProposalAtom, null);
        store.set(proposalStatusAtom, "idle");
        store.set(excelDialogOpenAtom, true);
      },
      dismiss() {
        store.set(pendingProposalAtom, null);
        store.set(proposalStatusAtom, "idle");
      },
    };
  }, [store, saveCurrentSchemaExecutor, proposeSchemaExecutor]);
}
