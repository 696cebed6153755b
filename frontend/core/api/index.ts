export { ApiClient, type ApiClientDeps } from "./ApiClient";
export { apiClient } from "./sharedApiClient";
export { buildUrl } from "./buildUrl";
export { pathSegment } from "./pathSegment";
export type {
  HttpMethod,
  QueryParams,
  RequestConfig,
  RequestInterceptor,
  ResponseInterceptor,
} from "./types";
