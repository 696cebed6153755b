import type { QueryParams } from "./types";

/**
 * The absolute URL of a request. A path that starts with "http" is taken as it is; any
 * other is appended to the base as it is (paths begin with "/"). The parameters, in the
 * given order and without the undefined ones, are appended form-encoded after any query the
 * path already holds (which is kept as written), so values are always percent-encoded and a
 * space becomes "+". Values take their text form: null gives "null", true gives "true".
 * A result that is not absolute fails with the URL parser's error before anything is sent.
 */
export function buildUrl(baseUrl: string, path: string, params?: QueryParams): string {
  const url = new URL(path.startsWith("http") ? path : `${baseUrl}${path}`);
  const added = new URLSearchParams();
  for (const [name, value] of Object.entries(params ?? {})) {
    if (value !== undefined) {
      added.append(name, String(value));
    }
  }
  const query = added.toString();
  if (query !== "") {
    url.search = url.search === "" ? query : `${url.search.slice(1)}&${query}`;
  }
  return url.toString();
}
