import { useAtomValue, useStore } from "jotai";
import { useEffect, useRef } from "react";
import {
  currentSchemaIdAtom,
  localSchemasAtom,
  pendingProposalAtom,
  proposalStatusAtom,
} from "../../state/designerAtoms";
import { resetAssistant } from "../../state/designerCells";
import { useAssistantActions } from "./useAssistantActions";

/**
 * The assistant's bookkeeping while the designer is shown, whether or not its panel is:
 * the history follows the open schema and finished answers are recorded in it.
 */
export function AssistantSession() {
  const store = useStore();
  const schemaId = useAtomValue(currentSchemaIdAtom);
  const status = useAtomValue(proposalStatusAtom);
  const { recordAnswer } = useAssistantActions();

  useEffect(() => {
    // A proposal belongs to the schema it was asked for: another schema starts afresh.
    const schema =
      schemaId === null
        ? undefined
        : store.get(localSchemasAtom).find((candidate) => candidate.id === schemaId);
    resetAssistant(store, schema?.aiReplies ?? []);
    store.set(pendingProposalAtom, null);
  }, [store, schemaId]);

  const previous = useRef(status);
  useEffect(() => {
    if (status === "completed" && previous.current !== "completed") {
      recordAnswer();
    }
    previous.current = status;
  }, [status, recordAnswer]);

  return null;
}
