import { useAtomValue } from "jotai";
import { Outlet } from "react-router";
import { NoticeViewport } from "../chrome/NoticeViewport";
import { WindowControls } from "../chrome/WindowControls";
import { SectionNav } from "../navigation/SectionNav";
import type { Section } from "../navigation/sections";
import { NotificationsBell } from "../notifications/NotificationsBell";
import { TitleBar } from "../TitleBar";
import { connectionStateAtom } from "../../state/connectionAtoms";

interface AppLayoutProps {
  logoSrc: string;
  sections: readonly Pick<Section, "path" | "label">[];
}

/** The signed-in frame: the title bar, the section's screen, and the notices. */
export function AppLayout({ logoSrc, sections }: AppLayoutProps) {
  // Exposed on the frame so the state of the live connection can be inspected from outside.
  const connection = useAtomValue(connectionStateAtom);
  return (
    <div data-connection-state={connection} className="flex h-full flex-col bg-black">
      <TitleBar
        logoSrc={logoSrc}
        navigation={<SectionNav sections={sections} />}
        actions={
          <>
            <NotificationsBell />
            <WindowControls />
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
