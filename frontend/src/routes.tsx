import { createBrowserRouter } from "react-router";
import { Role } from "../core/session";
import { AppLayout } from "../shell/ui/layout/AppLayout";
import { PublicLayout } from "../shell/ui/layout/PublicLayout";
import { sectionRoutes } from "../shell/ui/navigation/sectionRoutes";
import { NotFoundPage, UnauthorizedPage } from "../shell/ui/public/EmptyPages";
import { SignInPage } from "../shell/ui/public/SignInPage";
import { GlobalEffects } from "../shell/ui/session/GlobalEffects";
import { RoleGuard } from "../shell/ui/session/RoleGuard";
import logoMark from "./assets/virelant-logo-mark.png";
import { liveEffects } from "./liveEffects";
import { SECTIONS } from "./sections";

/** One list for every section: the guard does not check roles per section. */
const SECTION_ROLES = [Role.USER, Role.ADMIN];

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
        <RoleGuard allowedRoles={SECTION_ROLES} effects={<GlobalEffects table={liveEffects} />} />
      ),
      children: [
        {
          element: <AppLayout logoSrc={logoMark} sections={SECTIONS} />,
          children: sectionRoutes(SECTIONS),
        },
      ],
    },
  ]);
}
