import { AppError } from "../../../core/errors";
import type { DashboardHttpService } from "../api/DashboardHttpService";
import type { CreateDashboardInput } from "../domain/dashboardModel";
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

export class ListTemplatesExecutor {
  constructor(readonly dashboardService: DashboardService) {}
  execute() {
    return this.dashboardService.listTemplates();
  }
}

export class GetSuggestionsExecutor {
  constructor(readonly dashboardService: DashboardService) {}
  execute() {
    return this.dashboardService.getSuggestions();
  }
}

export class CreateInstanceExecutor {
  constructor(readonly dashboardService: DashboardService) {}
  execute(input: CreateDashboardInput) {
    return this.dashboardService.createInstance(input);
  }
}

export class ListInstancesExecutor {
  constructor(readonly dashboardService: DashboardService) {}
  execute() {
    return this.dashboardService.listInstances();
  }
}

export class GetInstanceExecutor {
  constructor(readonly dashboardService: DashboardService) {}
  execute(id: string) {
    return this.dashboardService.getInstance(id);
  }
}

export class RenderInstanceExecutor {
  constructor(readonly dashboardService: DashboardService) {}
  execute(id: string) {
    return this.dashboardService.renderInstance(id);
  }
}

export class DeleteInstanceExecutor {
  constructor(readonly dashboardService: DashboardService) {}
  execute(id: string) {
    return this.dashboardService.deleteInstance(id);
  }
}

// Refused before anything is sent: without a session the request could only come back 401.
function ensureSignedIn(authPort: AuthPort): void {
  if (authPort.isAuthenticated !== undefined && !authPort.isAuthenticated()) {
    throw new AppError("Unauthorized", "Not authenticated", 401);
  }
}

export class GetDefaultInstanceIdExecutor {
  constructor(
    readonly dashboardHttp: DashboardService,
    readonly authPort: AuthPort,
  ) {}
  async execute() {
    ensureSignedIn(this.authPort);
    return this.dashboardHttp.getDefaultInstanceId();
  }
}

export class SetDefaultInstanceIdExecutor {
  constructor(
    readonly dashboardHttp: DashboardService,
    readonly authPort: AuthPort,
  ) {}
  async execute(id: string) {
    ensureSignedIn(this.authPort);
    return this.dashboardHttp.setDefaultInstanceId(id);
  }
}
