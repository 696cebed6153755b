import { useAtomValue } from "jotai";
import { useRef, useState } from "react";
import { chartBlocksAtom, generationStatusAtom } from "../state/studioAtoms";
import { markGuideSeen, readGuideSeen } from "../domain/guideHint";
import { GuidePanel } from "./GuidePanel";
import { HistoryPanel } from "./HistoryPanel";
import { PromptBox } from "./PromptBox";
import { SavedChartViewer } from "./SavedChartViewer";
import { SideSheet } from "./SideSheet";
import { StudioContent } from "./StudioContent";
import { StudioHeader } from "./StudioHeader";

/**
 * The "/studio" section: the request box, what came of the requests, and two drawers, the
 * analysis guide and the saved results, from which a saved result opens in a viewer.
 */
export function StudioPage() {
  const status = useAtomValue(generationStatusAtom);
  const blocks = useAtomValue(chartBlocksAtom);
  const [guideOpen, setGuideOpen] = useState(false);
  const [historyOpen, setHistoryOpen] = useState(false);
  const [viewedId, setViewedId] = useState<string | null>(null);
  // Read once per visit: once seen, the hint never comes back on this computer.
  const [guideSeen, setGuideSeen] = useState(readGuideSeen);
  const guideButton = useRef<HTMLButtonElement>(null);
  const historyButton = useRef<HTMLButtonElement>(null);
  const viewerOpener = useRef<HTMLElement | null>(null);
  const contentArea = useRef<HTMLDivElement>(null);

  const openGuide = () => {
    if (!guideSeen) {
      setGuideSeen(true);
      markGuideSeen();
    }
    setGuideOpen(true);
  };

  const openViewer = (id: string) => {
    viewerOpener.current =
      document.activeElement instanceof HTMLElement ? document.activeElement : null;
    setViewedId(id);
  };
  const closeViewer = () => {
    setViewedId(null);
    const opener = viewerOpener.current;
    viewerOpener.current = null;
    // After the dialog's own focus handling, which may run in the same commit.
    requestAnimationFrame(() => {
      if (opener?.isConnected) opener.focus();
    });
  };

  return (
    <div className="relative flex h-full flex-col gap-4 bg-panel p-4 lg:p-6">
      <StudioHeader
        showSubtitle={status === "idle" && blocks.length === 0}
        hintUnseen={!guideSeen}
        guideOpen={guideOpen}
        historyOpen={historyOpen}
        onOpenGuide={openGuide}
        onOpenHistory={() => setHistoryOpen(true)}
        guideButtonRef={guideButton}
        historyButtonRef={historyButton}
      />
      {/* Focusable so the keyboard can scroll results that hold no control of their own. */}
      <div
        ref={contentArea}
        role="region"
        aria-label="Contenido del Studio"
        tabIndex={0}
        className="min-h-0 flex-1 overflow-y-auto rounded-lg focus-visible:outline-1 focus-visible:outline-white/20"
      >
        <StudioContent area={contentArea} />
      </div>
      <PromptBox />
      <SideSheet
        isOpen={guideOpen}
        onClose={() => setGuideOpen(false)}
        title="¿Qué puedo analizar?"
        description="Según los datos que ya cargaste."
        returnFocusTo={guideButton}
      >
        {(sheet) => <GuidePanel sheet={sheet} />}
      </SideSheet>
      <SideSheet
        isOpen={historyOpen}
        onClose={() => setHistoryOpen(false)}
        title="Gráficos guardados"
        description="Lo que guardaste desde el Studio, lo más nuevo primero."
        returnFocusTo={historyButton}
      >
        {() => <HistoryPanel onOpenItem={openViewer} />}
      </SideSheet>
      <SavedChartViewer itemId={viewedId} onClose={closeViewer} />
    </div>
  );
}

export default StudioPage;
