import { AppError } from "../../../core/errors";
import type { DashboardHttpService } from "../api/DashboardHttpService";
import type { AuthPort } from "./authPort";

// One use case per backend operation. They forward argument and answer unchanged; the two
// of the main-dashboard preference first make sure someone is signed in.

/** The backend calls the dashboards make; tests pass a fake. */
export type DashboardService = Pick<
  DashboardHttpService,
  | "listTemplates"
  | "getSuggestions"
  | "createInstance"
  | "listInstances"
  | "getInstance"
  | "renderInstance"
  | "deleteInstance"
  | "getDefaultInstanceId"
  | "setDefaultInstanceId"
>;

type Operation = keyof DashboardService;

/** A use case that forwards one operation of the service. */
export interface DashboardUseCase<K extends Operation> {
  readonly dashboardService: DashboardService;
  execute: DashboardService[K];
}

/** A use case of the main-dashboard preference: asks the port before it forwards. */
export interface PreferenceUseCase<K extends Operation> {
  readonly dashboardHttp: DashboardService;
  readonly authPort: AuthPort;
  execute: DashboardService[K];
}

// Refused before anything is sent: without a session the request could only come back 401.
function ensureSignedIn(authPort: AuthPort): void {
  if (authPort.isAuthenticated !== undefined && !authPort.isAuthenticated()) {
    throw new AppError("Unauthorized", "Not authenticated", 401);
  }
}

/** Every dashboard use case, over one service and one authentication port. */
export function createDashboardUseCases(service: DashboardService, authPort: AuthPort) {
  const forward = <K extends Operation>(execute: DashboardService[K]): DashboardUseCase<K> => ({
    dashboardService: service,
    execute,
  });
  const preference = <K extends Operation>(execute: DashboardService[K]): PreferenceUseCase<K> => ({
    dashboardHttp: service,
    authPort,
    execute,
  });
  return {
    listTemplates: forward<"listTemplates">(() => service.listTemplates()),
    getSuggestions: forward<"getSuggestions">(() => service.getSuggestions()),
    createInstance: forward<"createInstance">((input) => service.createInstance(input)),
    listInstances: forward<"listInstances">(() => service.listInstances()),
    getInstance: forward<"getInstance">((id) => service.getInstance(id)),
    renderInstance: forward<"renderInstance">((id) => service.renderInstance(id)),
    deleteInstance: forward<"deleteInstance">((id) => service.deleteInstance(id)),
    getDefaultInstanceId: preference<"getDefaultInstanceId">(async () => {
      ensureSignedIn(authPort);
      return service.getDefaultInstanceId();
    }),
    setDefaultInstanceId: preference<"setDefaultInstanceId">(async (id) => {
      ensureSignedIn(authPort);
      return service.setDefaultInstanceId(id);
    }),
  };
}
