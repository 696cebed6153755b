import { createBrowserRouter } from "react-router";
import { authActions } from "../account/usecases/authExecutors";
import { SignInPage } from "../account/ui/signIn/SignInPage";
import { Role } from "../core/session";
import { notificationsExecutors } from "../notifications/usecases/notificationsExecutors";
import { NotificationsBell } from "../notifications/ui/NotificationsBell";
import { AppLayout } from "../shell/ui/layout/AppLayout";
import { NotFoundPage, UnauthorizedPage } from "../shell/ui/layout/EmptyPages";
import { PublicLayout } from "../shell/ui/layout/PublicLayout";
import { sectionRoutes } from "../shell/ui/navigation/sectionRoutes";
import { GlobalEffects } from "../shell/ui/session/GlobalEffects";
import { RoleGuard } from "../shell/ui/session/RoleGuard";
import { createSingleFlightRestore } from "../shell/usecases/restoreSession";
import logoMark from "./assets/virelant-logo-mark.png";
import { liveEffects } from "./liveEffects";
import { SECTIONS } from "./sections";

/** One list for every section: the guard does not check roles per section. */
const SECTION_ROLES = [Role.USER, Role.ADMIN];

const restoreSessionOnce = createSingleFlightRestore({
  reload: () => authActions.reloadSession(),
});

export function createAppRouter() {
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
        <RoleGuard
          allowedRoles={SECTION_ROLES}
          restore={restoreSessionOnce}
          effects={
            <GlobalEffects
              table={liveEffects}
              deps={{ feed: notificationsExecutors.syncNotificationsExecutor }}
            />
          }
        />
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
