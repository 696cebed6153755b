import { Outlet } from "react-router";
import { useExecutors } from "../../../../core/registry";
import type { ShellExecutors } from "../../usecases/shellExecutors";
import { WindowControls } from "../chrome/WindowControls";
import { TitleBar } from "../chrome/TitleBar";

interface PublicLayoutProps {
  logoSrc: string;
}

/** The frame of the pages seen before signing in: the bar with the logo, then the page. */
export function PublicLayout({ logoSrc }: PublicLayoutProps) {
  const { windowHost } = useExecutors<Pick<ShellExecutors, "windowHost">>();
  return (
    <div className="flex h-full flex-col bg-black">
      <TitleBar logoSrc={logoSrc} actions={<WindowControls host={windowHost} />} />
      <main className="min-h-0 flex-1">
        <Outlet />
      </main>
    </div>
  );
}
