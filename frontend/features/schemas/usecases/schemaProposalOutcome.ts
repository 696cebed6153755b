import type { Notices } from "../../../core/notices";
import type { AppStore } from "../../../core/state";
import {
  canvasEdgesAtom,
  canvasFitRequestAtom,
  canvasNodesAtom,
  pendingProposalAtom,
  proposalErrorAtom,
  proposalStatusAtom,
} from "../state/designerAtoms";
import { definitionToCanvas } from "../domain/definitionToCanvas";
import type { UncheckedDefinition } from "../domain/schemaModel";
import type { ValidateSchemaProposalExecutor } from "./ValidateSchemaProposalExecutor";

export const PROPOSAL_FAILED_FALLBACK = "La IA no pudo proponer el esquema";

/** What the live effects call when the assistant reports the end of a proposal. */
export interface SchemaProposalOutcome {
  /** The proposal completed: check it, put it on the canvas and ask the user to review it. */
  acceptSchemaProposal(proposal: unknown, fixes: readonly string[]): void;
  /** The proposal failed; an empty message gets a general one. */
  failSchemaProposal(message: string): void;
}

export function schemaProposalOutcome(
  store: AppStore,
  notices: Notices,
  proposalCheck: Pick<ValidateSchemaProposalExecutor, "execute">,
): SchemaProposalOutcome {
  return {
    acceptSchemaProposal(proposal, fixes) {
      // Anything but an object reads as a definition with no tables.
      const received: UncheckedDefinition =
        typeof proposal === "object" && proposal !== null ? proposal : {};
      const checked = proposalCheck.execute(received);
      const { nodes, edges } = definitionToCanvas(checked.schema);
      store.set(pendingProposalAtom, {
        schema: checked.schema,
        nodes,
        edges,
        warnings: checked.warnings.map((warning) => warning.message),
        fixes: [...fixes],
        original: proposal,
      });
      // The canvas shows the proposal at once; the open schema's autosave stores it.
      store.set(canvasNodesAtom, nodes);
      store.set(canvasEdgesAtom, edges);
      store.set(canvasFitRequestAtom, (count) => count + 1);
      store.set(proposalErrorAtom, null);
      store.set(proposalStatusAtom, "completed");
      notices.success({
        title: "Esquema propuesto",
        description: "Revisa y acepta el esquema propuesto",
      });
    },
    failSchemaProposal(message) {
      const shown = message === "" ? PROPOSAL_FAILED_FALLBACK : message;
      store.set(proposalStatusAtom, "failed");
      store.set(proposalErrorAtom, shown);
      notices.error({ title: "Error en la propuesta", description: shown });
    },
  };
}
