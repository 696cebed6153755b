export { ExecutorRegistryProvider, useExecutors } from "./ExecutorRegistryContext";
export type { DatabaseSource, HostBridges, SharedCollaborators } from "./collaborators";
export { resolveDatabase } from "./collaborators";
