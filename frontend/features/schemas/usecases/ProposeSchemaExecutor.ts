import type { AppStore } from "../../../core/state";
import type { DataLoaderApi } from "../api/DataLoaderApi";
import {
  canvasEdgesAtom,
  canvasNodesAtom,
  proposalErrorAtom,
  proposalStatusAtom,
  proposalStreamAtom,
} from "../state/designerAtoms";
import { canvasToDefinition } from "../domain/canvasToDefinition";
import type { ProposalRequestBody, SchemaDefinition } from "../domain/schemaModel";

export const PROPOSAL_START_FAILED = "No se pudo iniciar la propuesta";

function messageOf(error: unknown): string {
  const message = (error as { message?: unknown } | null)?.message;
  return typeof message === "string" && message !== "" ? message : PROPOSAL_START_FAILED;
}

/**
 * Sends a request in plain language to the backend's assistant, with the schema to rework
 * (the given one, else the canvas). The answer arrives later as a live event.
 */
export class ProposeSchemaExecutor {
  constructor(
    readonly http: Pick<DataLoaderApi, "proposeSchema">,
    private readonly store: AppStore,
  ) {}

  /** Rethrows a failure to start (after recording it); callers may ignore it. */
  async execute(request: string, definition?: SchemaDefinition): Promise<void> {
    const promptQuery = request.trim();
    if (promptQuery === "") {
      return;
    }
    this.store.set(proposalStreamAtom, "");
    this.store.set(proposalErrorAtom, null);
    this.store.set(proposalStatusAtom, "processing");

    const body: ProposalRequestBody = { promptQuery };
    const current = definition ?? this.canvasDefinition();
    if (current !== undefined && current.tables.length > 0) {
      body.currentSchema = current;
    }
    try {
      await this.http.proposeSchema(body);
    } catch (error) {
      this.store.set(proposalStatusAtom, "failed");
      this.store.set(proposalErrorAtom, messageOf(error));
      throw error;
    }
  }

  private canvasDefinition(): SchemaDefinition | undefined {
    const nodes = this.store.get(canvasNodesAtom);
    return nodes.length === 0
      ? undefined
      : canvasToDefinition(nodes, this.store.get(canvasEdgesAtom));
  }
}
