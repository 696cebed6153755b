import { CircleQuestionMark, History } from "lucide-react";
import { useRef, type RefObject } from "react";
import { useEntrance } from "./motion";
import { Hint } from "../../../core/controls/Hint";

interface StudioHeaderProps {
  showSubtitle: boolean;
  /** The user has not opened the guide yet on this computer. */
  hintUnseen: boolean;
  guideOpen: boolean;
  historyOpen: boolean;
  onOpenGuide: () => void;
  onOpenHistory: () => void;
  guideButtonRef: RefObject<HTMLButtonElement | null>;
  historyButtonRef: RefObject<HTMLButtonElement | null>;
}

const SQUARE =
  "relative flex size-10 items-center justify-center rounded-xl border transition-colors focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent";

/** The studio's title and the two doors to its drawers. */
export function StudioHeader({
  showSubtitle,
  hintUnseen,
  guideOpen,
  historyOpen,
  onOpenGuide,
  onOpenHistory,
  guideButtonRef,
  historyButtonRef,
}: StudioHeaderProps) {
  return (
    <header className="flex shrink-0 items-start justify-between gap-4">
      <div className="min-w-0">
        <h1 className="text-xl font-semibold text-white">Studio</h1>
        {showSubtitle ? (
          <p className="mt-1 text-sm text-zinc-400">
            Describe lo que quieres ver y genera visualizaciones de tus datos.
          </p>
        ) : null}
      </div>
      <div className="flex items-center gap-2">
        {hintUnseen && !guideOpen ? <HintPill onClick={onOpenGuide} /> : null}
        <Hint text="Gráficos guardados" align="end">
          {() => (
            <button
              ref={historyButtonRef}
              type="button"
              aria-label="Gráficos guardados"
              aria-haspopup="dialog"
              aria-expanded={historyOpen}
              onClick={onOpenHistory}
              className={`${SQUARE} ${
                historyOpen
                  ? "border-accent/60 bg-accent/10 text-accent"
                  : "border-zinc-800 text-zinc-300 hover:border-zinc-700 hover:text-white"
              }`}
            >
              <History aria-hidden="true" className="size-4" />
            </button>
          )}
        </Hint>
        <Hint text="¿Qué puedo analizar?" align="end">
          {() => (
            <button
              ref={guideButtonRef}
              type="button"
              aria-label={hintUnseen ? "¿Qué puedo analizar? (nuevo)" : "¿Qué puedo analizar?"}
              aria-haspopup="dialog"
              aria-expanded={guideOpen}
              onClick={onOpenGuide}
              className={`${SQUARE} ${
                guideOpen
                  ? "border-accent/60 bg-accent/10 text-accent"
                  : "border-zinc-800 text-zinc-300 hover:border-zinc-700 hover:text-white"
              }`}
            >
              {hintUnseen ? (
                <ShakingQuestionMark />
              ) : (
                <CircleQuestionMark aria-hidden="true" className="size-4" />
              )}
              {hintUnseen ? (
                <span
                  data-testid="guide-hint-dot"
                  aria-hidden="true"
                  className="absolute -top-1 -right-1 flex size-2.5"
                >
                  <span className="absolute inline-flex size-full animate-ping rounded-full bg-accent opacity-75" />
                  <span className="relative inline-flex size-2.5 rounded-full bg-accent" />
                </span>
              ) : null}
            </button>
          )}
        </Hint>
      </div>
    </header>
  );
}

// A short shake at the start of each 3.2-second cycle, the first after 1.2 seconds.
const SHAKE: Keyframe[] = [
  { transform: "rotate(0deg)", offset: 0 },
  { transform: "rotate(-14deg)", offset: 0.03 },
  { transform: "rotate(12deg)", offset: 0.06 },
  { transform: "rotate(-8deg)", offset: 0.09 },
  { transform: "rotate(4deg)", offset: 0.12 },
  { transform: "rotate(0deg)", offset: 0.15 },
  { transform: "rotate(0deg)", offset: 1 },
];

function ShakingQuestionMark() {
  const ref = useRef<HTMLSpanElement>(null);
  useEntrance(ref, SHAKE, { duration: 3200, delay: 1200, iterations: Infinity });
  return (
    <span ref={ref} className="inline-flex">
      <CircleQuestionMark aria-hidden="true" className="size-4" />
    </span>
  );
}

const UNROLL: Keyframe[] = [{ clipPath: "inset(0 0 0 100%)" }, { clipPath: "inset(0 0 0 0)" }];
const TEXT_IN: Keyframe[] = [
  { opacity: 0, transform: "translateX(12px)" },
  { opacity: 1, transform: "translateX(0)" },
];
const EASE_OUT = "cubic-bezier(0.22, 1, 0.36, 1)";

/**
 * The first-visit invitation to the guide. The guide button beside it carries the same
 * action for the keyboard and assistive technology, so the pill is only a visual cue.
 */
function HintPill({ onClick }: { onClick: () => void }) {
  const pill = useRef<HTMLDivElement>(null);
  const text = useRef<HTMLSpanElement>(null);
  useEntrance(pill, UNROLL, { duration: 520, delay: 400, easing: EASE_OUT, fill: "backwards" });
  useEntrance(text, TEXT_IN, { duration: 320, delay: 760, easing: EASE_OUT, fill: "backwards" });
  return (
    <div
      ref={pill}
      aria-hidden="true"
      data-testid="guide-hint-pill"
      onClick={onClick}
      className="hidden h-10 cursor-pointer items-center rounded-full border border-accent/40 bg-accent/10 px-4 text-xs font-medium whitespace-nowrap text-accent select-none hover:bg-accent/15 sm:flex"
    >
      <span ref={text}>Mira qué puedes analizar con tus datos</span>
    </div>
  );
}
