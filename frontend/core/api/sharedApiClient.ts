import { backendUrl } from "../config";
import { ApiClient } from "./ApiClient";

/**
 * The one client every repository uses. Sharing it is what makes the 401 handling work:
 * requests failing at the same time must meet the same refresh, or parallel refreshes
 * would each rotate the refresh pair and all but one would be refused.
 */
export const apiClient = new ApiClient(backendUrl);
