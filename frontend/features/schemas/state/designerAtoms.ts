import { atom } from "jotai";
import { userScopedAtom } from "../../../core/state";
import type {
  AiReply,
  CloudSchema,
  DesignerTool,
  EdgeLineStyle,
  FormulaEditorTarget,
  FormulaFunction,
  NodeSchema,
  PendingProposal,
  ProposalStatus,
  RelationEdge,
  SyncState,
  TableNode,
} from "../domain/schemaModel";

// The designer's page-wide state: the use cases write it through the page's one store, the
// screens redraw from it, and the live effects feed the assistant's answers into it. All of
// it but the formula catalogue belongs to the signed-in user and is put back at sign-out.

export const currentSchemaIdAtom = userScopedAtom<number | null>(null);
export const currentSchemaNameAtom = userScopedAtom("");
/** The open schema's data model was generated: it can be viewed, not changed. */
export const schemaReadOnlyAtom = userScopedAtom(false);
export const currentSyncStateAtom = userScopedAtom<SyncState>("local");

export const localSchemasAtom = userScopedAtom<readonly NodeSchema[]>([]);
/** Cloud schemas with no local copy, in the backend's order. */
export const cloudOnlySchemasAtom = userScopedAtom<readonly CloudSchema[]>([]);

export const canvasNodesAtom = userScopedAtom<readonly TableNode[]>([]);
export const canvasEdgesAtom = userScopedAtom<readonly RelationEdge[]>([]);
export const activeToolAtom = userScopedAtom<DesignerTool>("select");
export const edgeLineStyleAtom = userScopedAtom<EdgeLineStyle>("solid");

export const assistantOpenAtom = userScopedAtom(false);
export const proposalStatusAtom = userScopedAtom<ProposalStatus>("idle");
/** The explanation streamed while a proposal runs. */
export const proposalStreamAtom = userScopedAtom("");
export const proposalErrorAtom = userScopedAtom<string | null>(null);
export const aiRepliesAtom = userScopedAtom<readonly AiReply[]>([]);
export const pendingProposalAtom = userScopedAtom<PendingProposal | null>(null);

/**
 * The backend's function catalogue, null until loaded. It is the same for every user and is
 * loaded once per run, so signing out keeps it.
 */
export const formulaCatalogAtom = atom<readonly FormulaFunction[] | null>(null);

export const formulaEditorTargetAtom = userScopedAtom<FormulaEditorTarget | null>(null);
export const excelDialogOpenAtom = userScopedAtom(false);
/** Counts the times the canvas was replaced as a whole: each one asks for a fitted view. */
export const canvasFitRequestAtom = userScopedAtom(0);
