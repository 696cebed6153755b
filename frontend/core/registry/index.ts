export { ExecutorRegistryProvider, useExecutors } from "./ExecutorRegistryContext";
export type { HostBridges, SharedCollaborators } from "./collaborators";
