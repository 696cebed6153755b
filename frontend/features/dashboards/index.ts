// Dashboards: what the app wiring uses. It puts `createDashboardExecutors(...)` into the
// executor registry and mounts the lazily loaded screens under "/dashboards"; the screens
// read `dashboardApi` from the registry.

export {
  createDashboardExecutors,
  type DashboardApi,
  type DashboardCollaborators,
  type DashboardExecutors,
} from "./usecases/dashboardExecutors";
