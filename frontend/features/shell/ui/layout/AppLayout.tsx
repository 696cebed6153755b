import { useAtomValue } from "jotai";
import type { ReactNode } from "react";
import { Outlet } from "react-router";
import { useExecutors } from "../../../../core/registry";
import type { ShellExecutors } from "../../usecases/shellExecutors";
import { NoticeViewport } from "../chrome/NoticeViewport";
import { WindowControls } from "../chrome/WindowControls";
import { SectionNav } from "../navigation/SectionNav";
import type { Section } from "../navigation/sections";
import { TitleBar } from "../chrome/TitleBar";
import { connectionStateAtom } from "../../state/connectionAtoms";
import { UpdatePill } from "../update/UpdatePill";

interface AppLayoutProps {
  logoSrc: string;
  sections: readonly Pick<Section, "path" | "label">[];
  /** Controls the features put in the title bar before the window buttons (the bell). */
  actions?: ReactNode;
}

/** The signed-in frame: the title bar, the section's screen, and the notices. */
export function AppLayout({ logoSrc, sections, actions }: AppLayoutProps) {
  // Exposed on the frame so the state of the live connection can be inspected from outside.
  const connection = useAtomValue(connectionStateAtom);
  const { windowHost, updateHost } = useExecutors<ShellExecutors>();
  return (
    <div data-connection-state={connection} className="flex h-full flex-col bg-black">
      <TitleBar
        logoSrc={logoSrc}
        navigation={<SectionNav sections={sections} />}
        actions={
          <>
            <UpdatePill host={updateHost} />
            {actions}
            <WindowControls host={windowHost} />
          </>
        }
      />
      <main className="min-h-0 flex-1 overflow-y-auto">
        <Outlet />
      </main>
      <NoticeViewport />
    </div>
  );
}
