import { NavLink, Outlet } from "react-router";
import { TitleBar } from "../TitleBar";

interface AppLayoutProps {
  logoSrc: string;
}

const LINKS = [
  { to: "/dashboards", label: "Tableros" },
  { to: "/account", label: "Mi Cuenta" },
] as const;

/** The signed-in frame: the title bar with the section links, then the section's screen. */
export function AppLayout({ logoSrc }: AppLayoutProps) {
  return (
    <div className="flex h-full flex-col bg-black">
      <TitleBar
        logoSrc={logoSrc}
        navigation={
          <nav aria-label="Secciones" className="flex h-full items-stretch gap-1">
            {LINKS.map((link) => (
              <NavLink
                key={link.to}
                to={link.to}
                className={({ isActive }) =>
                  `group relative flex items-center px-3 text-sm transition-colors ${
                    isActive ? "bg-white/5 text-accent" : "text-zinc-400 hover:text-white"
                  }`
                }
              >
                {({ isActive }) => (
                  <>
                    {link.label}
                    <span
                      aria-hidden="true"
                      className={`absolute inset-x-2 bottom-0 h-0.5 bg-accent transition-opacity duration-200 ${
                        isActive ? "opacity-100" : "opacity-0"
                      }`}
                    />
                  </>
                )}
              </NavLink>
            ))}
          </nav>
        }
      />
      <main className="min-h-0 flex-1 overflow-y-auto">
        <Outlet />
      </main>
    </div>
  );
}
