// The frame of the interface: what the app wiring uses. It builds the routes from the
// layouts, the guard and the sections, mounts `GlobalEffects` with the live-effects table
// (whose first part is `shellLiveEffects`), and puts `createShellExecutors(...)` into the
// executor registry.

export { AppLayout } from "./ui/layout/AppLayout";
export { NotFoundPage, UnauthorizedPage } from "./ui/layout/EmptyPages";
export { PublicLayout } from "./ui/layout/PublicLayout";
export { sectionRoutes } from "./ui/navigation/sectionRoutes";
export type { Section } from "./ui/navigation/sections";
export { GlobalEffects } from "./ui/session/GlobalEffects";
export { RoleGuard } from "./ui/session/RoleGuard";
export { createSingleFlightRestore } from "./usecases/restoreSession";
export { createShellExecutors, type ShellExecutors } from "./usecases/shellExecutors";
export { shellLiveEffects } from "./usecases/shellLiveEffects";
