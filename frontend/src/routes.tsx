import { createBrowserRouter } from "react-router";
import { SignInPage } from "../features/account";
import { NotificationsBell } from "../features/notifications";
import {
  AppLayout,
  GlobalEffects,
  NotFoundPage,
  PublicLayout,
  RoleGuard,
  UnauthorizedPage,
  createSingleFlightRestore,
  sectionRoutes,
} from "../features/shell";
import type { SharedCollaborators } from "../core/registry";
import { Role } from "../core/session";
import logoMark from "./assets/virelant-logo-mark.png";
import type { ExecutorRegistry } from "./executorRegistry";
import { createLiveEffects } from "./liveEffects";
import { SECTIONS } from "./sections";

/** One list for every section: the guard does not check roles per section. */
const SECTION_ROLES = [Role.USER, Role.ADMIN];

export function createAppRouter(registry: ExecutorRegistry, shared: SharedCollaborators) {
  const restoreSessionOnce = createSingleFlightRestore({
    reload: () => registry.authActions.reloadSession(),
    store: shared.store,
  });
  const effects = (
    <GlobalEffects
      table={createLiveEffects(registry)}
      deps={{
        feed: registry.notifications.syncNotificationsExecutor,
        stream: shared.host.stream,
        refreshToken: () => shared.client.refresh(),
        notices: shared.notices,
      }}
    />
  );
  return createBrowserRouter([
    {
      element: <PublicLayout logoSrc={logoMark} />,
      children: [
        { path: "/", element: <SignInPage /> },
        { path: "/unauthorized", element: <UnauthorizedPage /> },
        { path: "*", element: <NotFoundPage /> },
      ],
    },
    {
      element: (
        <RoleGuard allowedRoles={SECTION_ROLES} restore={restoreSessionOnce} effects={effects} />
      ),
      children: [
        {
          element: (
            <AppLayout logoSrc={logoMark} sections={SECTIONS} actions={<NotificationsBell />} />
          ),
          children: sectionRoutes(SECTIONS),
        },
      ],
    },
  ]);
}
