import { pathSegment, type ApiClient } from "../../../core/api";
import { fieldOf, listOf } from "../domain/unchecked";
import type {
  CloudSchema,
  FormulaFunction,
  ProposalRequestBody,
  SchemaSaveBody,
  SchemaSaveResponse,
  TemplateRequestResponse,
  TemplateStatus,
} from "../domain/schemaModel";

/**
 * The backend's schema endpoints. Thin: the API client adds the base URL, the JSON body,
 * the session headers and turns failures into the client's error types, which pass through.
 */
export class DataLoaderApi {
  constructor(private readonly client: ApiClient) {}

  /** First cloud save of a schema. */
  saveSchema(body: SchemaSaveBody): Promise<SchemaSaveResponse> {
    return this.client.post<SchemaSaveResponse>("/dataloader/schemas", body);
  }

  updateSchema(cloudId: string, body: SchemaSaveBody): Promise<SchemaSaveResponse> {
    return this.client.put<SchemaSaveResponse>(`/dataloader/schemas/${pathSegment(cloudId)}`, body);
  }

  /** The tenant's cloud schemas; an answer without a list reads as none. */
  async listSchemas(): Promise<CloudSchema[]> {
    const answer = await this.client.get("/dataloader/schemas");
    return listOf(fieldOf(answer, "schemas")) as CloudSchema[];
  }

  generateDataModel(cloudId: string): Promise<{ status: string }> {
    return this.client.post<{ status: string }>(
      `/dataloader/schemas/${pathSegment(cloudId)}/generate`,
    );
  }

  /** Starts a proposal; its result arrives later as a live event. */
  async proposeSchema(body: ProposalRequestBody): Promise<void> {
    await this.client.post("/dataloader/schemas/proposal", body);
  }

  requestTemplate(cloudId: string): Promise<TemplateRequestResponse> {
    return this.client.post<TemplateRequestResponse>(
      `/dataloader/schemas/${pathSegment(cloudId)}/template`,
    );
  }

  getTemplate(templateId: string): Promise<TemplateStatus> {
    return this.client.get<TemplateStatus>(`/dataloader/templates/${pathSegment(templateId)}`);
  }

  /** The catalogue of functions allowed in formulas; an answer without a list reads as none. */
  async getFormulaFunctions(): Promise<FormulaFunction[]> {
    const answer = await this.client.get("/dataloader/formula-functions");
    return listOf(fieldOf(answer, "functions")) as FormulaFunction[];
  }
}
