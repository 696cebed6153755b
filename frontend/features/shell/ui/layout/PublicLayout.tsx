import { Outlet } from "react-router";
import { WindowControls } from "../chrome/WindowControls";
import { TitleBar } from "../chrome/TitleBar";

interface PublicLayoutProps {
  logoSrc: string;
}

/** The frame of the pages seen before signing in: the bar with the logo, then the page. */
export function PublicLayout({ logoSrc }: PublicLayoutProps) {
  return (
    <div className="flex h-full flex-col bg-black">
      <TitleBar logoSrc={logoSrc} actions={<WindowControls />} />
      <main className="min-h-0 flex-1">
        <Outlet />
      </main>
    </div>
  );
}
