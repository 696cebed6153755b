import type { Logger } from "../../../core/logging";
import type { SharedCollaborators } from "../../../core/registry";
import { DashboardHttpService } from "../api/DashboardHttpService";
import type {
  CreateDashboardInput,
  DashboardInstance,
  DashboardSuggestion,
  DashboardTemplate,
  RenderedDashboard,
} from "../domain/dashboardModel";
import { storedSessionAuthPort, type AuthPort } from "./authPort";
import {
  CreateInstanceExecutor,
  DeleteInstanceExecutor,
  GetDefaultInstanceIdExecutor,
  GetInstanceExecutor,
  GetSuggestionsExecutor,
  ListInstancesExecutor,
  ListTemplatesExecutor,
  RenderInstanceExecutor,
  SetDefaultInstanceIdExecutor,
  type DashboardService,
} from "./dashboardUseCases";

/** What the dashboards' screens call; every entry runs its use case. */
export interface DashboardApi {
  listTemplates(): Promise<DashboardTemplate[]>;
  getSuggestions(): Promise<DashboardSuggestion[]>;
  createInstance(input: CreateDashboardInput): Promise<DashboardInstance>;
  listInstances(): Promise<DashboardInstance[]>;
  getInstance(id: string): Promise<DashboardInstance>;
  renderInstance(id: string): Promise<RenderedDashboard>;
  deleteInstance(id: string): Promise<void>;
  getDefaultInstanceId(): Promise<string | null>;
  setDefaultInstanceId(id: string): Promise<void>;
}

/** The dashboards' part of the executor registry. */
export interface DashboardExecutors {
  dashboardApi: DashboardApi;
}

/** The shared collaborators the dashboards use; tests may replace the backend and the port. */
export type DashboardCollaborators = Pick<SharedCollaborators, "client"> & {
  dashboardService?: DashboardService;
  authPort?: AuthPort;
  logger?: Logger;
};

export function createDashboardExecutors(
  collaborators: DashboardCollaborators,
): DashboardExecutors {
  const service =
    collaborators.dashboardService ??
    new DashboardHttpService(collaborators.client, collaborators.logger);
  const authPort = collaborators.authPort ?? storedSessionAuthPort();
  const listTemplates = new ListTemplatesExecutor(service);
  const getSuggestions = new GetSuggestionsExecutor(service);
  const createInstance = new CreateInstanceExecutor(service);
  const listInstances = new ListInstancesExecutor(service);
  const getInstance = new GetInstanceExecutor(service);
  const renderInstance = new RenderInstanceExecutor(service);
  const deleteInstance = new DeleteInstanceExecutor(service);
  const getDefaultInstanceId = new GetDefaultInstanceIdExecutor(service, authPort);
  const setDefaultInstanceId = new SetDefaultInstanceIdExecutor(service, authPort);
  return {
    dashboardApi: {
      listTemplates: () => listTemplates.execute(),
      getSuggestions: () => getSuggestions.execute(),
      createInstance: (input) => createInstance.execute(input),
      listInstances: () => listInstances.execute(),
      getInstance: (id) => getInstance.execute(id),
      renderInstance: (id) => renderInstance.execute(id),
      deleteInstance: (id) => deleteInstance.execute(id),
      getDefaultInstanceId: () => getDefaultInstanceId.execute(),
      setDefaultInstanceId: (id) => setDefaultInstanceId.execute(id),
    },
  };
}
