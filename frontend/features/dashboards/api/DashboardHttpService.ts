import { consoleLogger, type Logger } from "../../../core/logging";
import { pathSegment, type ApiClient } from "../../../core/api";
import { ClientError, mapServerError } from "../../../core/errors";
import type {
  CreateDashboardInput,
  DashboardInstance,
  DashboardSuggestion,
  DashboardTemplate,
  DashboardWidget,
  RenderedDashboard,
} from "../domain/dashboardModel";

const instancePath = (id: string) => `/dashboard/instances/${pathSegment(id)}`;

/** The backend's "/dashboard" endpoints: templates, suggestions, instances, the main one. */
export class DashboardHttpService {
  constructor(
    readonly httpService: ApiClient,
    private readonly logger: Logger = consoleLogger,
  ) {}

  async listTemplates(): Promise<DashboardTemplate[]> {
    const answer = await this.call("list templates", () =>
      this.httpService.get<{ templates?: DashboardTemplate[] | null }>("/dashboard/templates"),
    );
    return answer?.templates ?? [];
  }

  async getSuggestions(): Promise<DashboardSuggestion[]> {
    const answer = await this.call("read suggestions", () =>
      this.httpService.get<{ suggestions?: DashboardSuggestion[] | null }>(
        "/dashboard/suggestions",
      ),
    );
    return answer?.suggestions ?? [];
  }

  /** Without a name the backend names the dashboard; the field is still sent, empty. */
  createInstance(input: CreateDashboardInput): Promise<DashboardInstance> {
    return this.call("create instance", () =>
      this.httpService.post<DashboardInstance>("/dashboard/instances", {
        templateSlug: input.templateSlug,
        name: input.name ?? "",
      }),
    );
  }

  async listInstances(): Promise<DashboardInstance[]> {
    const answer = await this.call("list instances", () =>
      this.httpService.get<{ instances?: DashboardInstance[] | null }>("/dashboard/instances"),
    );
    return answer?.instances ?? [];
  }

  getInstance(id: string): Promise<DashboardInstance> {
    return this.call("read instance", () =>
      this.httpService.get<DashboardInstance>(instancePath(id)),
    );
  }

  async renderInstance(id: string): Promise<RenderedDashboard> {
    const answer = await this.call("render instance", () =>
      this.httpService.post<{ widgets?: DashboardWidget[] | null }>(`${instancePath(id)}/render`),
    );
    return { widgets: answer?.widgets ?? [] };
  }

  async deleteInstance(id: string): Promise<void> {
    await this.call("delete instance", () => this.httpService.delete(instancePath(id)));
  }

  async getDefaultInstanceId(): Promise<string | null> {
    const answer = await this.call("read the main dashboard", () =>
      this.httpService.get<{ instanceId?: string | null }>("/dashboard/preferences/default"),
    );
    return answer?.instanceId ?? null;
  }

  async setDefaultInstanceId(id: string): Promise<void> {
    await this.call("set the main dashboard", () =>
      this.httpService.put("/dashboard/preferences/default", { instanceId: id }),
    );
  }

  // The client maps the backend's error answers; a transport failure or an unreadable body
  // arrives raw and is mapped here, so callers only ever see the error family.
  private async call<T>(what: string, request: () => Promise<T>): Promise<T> {
    try {
      return await request();
    } catch (error) {
      const mapped = error instanceof ClientError ? error : mapServerError(error);
      this.logger.error(`[tableros] could not ${what}`, mapped);
      throw mapped;
    }
  }
}
