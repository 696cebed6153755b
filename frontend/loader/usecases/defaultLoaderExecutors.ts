import { createLoaderExecutors, type LoaderExecutors } from "./loaderExecutors";

/**
 * The page's instance, over the shared API client, store and notices: the screens use it
 * unless a provider hands them another, and the live effects must be given this same one.
 */
export const loaderExecutors: LoaderExecutors = createLoaderExecutors();
