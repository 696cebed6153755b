import { createContext, useContext, type ReactNode } from "react";

// The one registry of use cases is built by the app wiring, which knows every feature; the
// core only carries it down the tree. Each feature reads the keys it declares, so a feature
// never needs to know the registry's full shape (that would import the other features).
const ExecutorRegistryContext = createContext<object | null>(null);

export function ExecutorRegistryProvider({
  registry,
  children,
}: {
  registry: object;
  children?: ReactNode;
}) {
  return <ExecutorRegistryContext value={registry}>{children}</ExecutorRegistryContext>;
}

/**
 * The page's registry, seen through the part a feature needs. The app wiring's registry
 * type includes every feature's part, which is where a missing key fails to compile.
 */
export function useExecutors<T extends object>(): T {
  const registry = useContext(ExecutorRegistryContext);
  if (registry === null) {
    throw new Error("useExecutors: no ExecutorRegistryProvider above this screen");
  }
  return registry as T;
}
