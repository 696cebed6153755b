import { userScopedAtom } from "../../../core/state";
import type { DashboardInstance, DashboardSuggestion } from "../domain/dashboardModel";

// Both lists outlive the list screen, so a return to it shows the last lists at once while
// they reload; they belong to the signed-in user and go with the session.
export const dashboardSuggestionsAtom = userScopedAtom<readonly DashboardSuggestion[]>([]);
export const dashboardInstancesAtom = userScopedAtom<readonly DashboardInstance[]>([]);
