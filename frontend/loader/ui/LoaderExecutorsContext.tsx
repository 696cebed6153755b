import { createContext, useContext, type ReactNode } from "react";
import { loaderExecutors } from "../usecases/defaultLoaderExecutors";
import type { LoaderExecutors } from "../usecases/loaderExecutors";

const LoaderExecutorsContext = createContext<LoaderExecutors>(loaderExecutors);

/** Hands the loader's screens a registry of their own (tests, or a registry built elsewhere). */
export function LoaderExecutorsProvider({
  executors,
  children,
}: {
  executors: LoaderExecutors;
  children?: ReactNode;
}) {
  return <LoaderExecutorsContext value={executors}>{children}</LoaderExecutorsContext>;
}

export function useLoaderExecutors(): LoaderExecutors {
  return useContext(LoaderExecutorsContext);
}
