import { useExecutors } from "../../../core/registry";
import type { DashboardApi, DashboardExecutors } from "../usecases/dashboardExecutors";

/** The dashboards' use cases, as the screens read them from the page's registry. */
export function useDashboardApi(): DashboardApi {
  return useExecutors<DashboardExecutors>().dashboardApi;
}
