import { createBrowserRouter } from "react-router";
import { Role } from "../core/session";
import { AccountPage } from "../shell/ui/account/AccountPage";
import { AppLayout } from "../shell/ui/layout/AppLayout";
import { PublicLayout } from "../shell/ui/layout/PublicLayout";
import { NotFoundPage, UnauthorizedPage } from "../shell/ui/public/EmptyPages";
import { SignInPage } from "../shell/ui/public/SignInPage";
import { DashboardsPlaceholder } from "../shell/ui/sections/DashboardsPlaceholder";
import { RoleGuard } from "../shell/ui/session/RoleGuard";
import logoMark from "./assets/virelant-logo-mark.png";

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
      element: <RoleGuard allowedRoles={SECTION_ROLES} />,
      children: [
        {
          element: <AppLayout logoSrc={logoMark} />,
          children: [
            { path: "/dashboards", element: <DashboardsPlaceholder /> },
            { path: "/account", element: <AccountPage /> },
          ],
        },
      ],
    },
  ]);
}
