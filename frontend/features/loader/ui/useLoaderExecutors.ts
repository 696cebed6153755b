import { useExecutors } from "../../../core/registry";
import type { LoaderExecutors } from "../usecases/loaderExecutors";

/** The loader's use cases, from the page's one registry. */
export function useLoaderExecutors(): LoaderExecutors {
  return useExecutors<LoaderExecutors>();
}
