import { Download, RefreshCw, TriangleAlert } from "lucide-react";
import { useEffect, useRef, type ReactNode } from "react";
import { prefersReducedMotion } from "../../../../core/controls/usePrefersReducedMotion";
import { Hint } from "../../../../core/controls/Hint";
import { Spinner } from "../../../../core/controls/Spinner";
import type { UpdateInfo } from "../../../../core/host";
import type { UpdateHost } from "../../usecases/Updater";
import { isPillShown, type UpdateState } from "../../domain/updateState";
import { updateTexts } from "../../domain/updateTexts";
import { useUpdater } from "./useUpdater";

interface UpdatePillProps {
  /** The page's update bridge, from the registry. */
  host: UpdateHost;
}

/**
 * The title bar's offer of a newer version, its download and the restart into it. Only the
 * desktop host updates itself: in a plain browser nothing is drawn and nothing is asked.
 */
export function UpdatePill({ host }: UpdatePillProps) {
  return host.isAvailable() ? <HostUpdatePill host={host} /> : null;
}

function HostUpdatePill({ host }: { host: UpdateHost }) {
  const { state, install, restart } = useUpdater(host);
  if (!isPillShown(state) || state.info === null) {
    return null;
  }
  return (
    <SlideIn>
      <PillContent state={state} info={state.info} install={install} restart={restart} />
    </SlideIn>
  );
}

interface PillContentProps {
  state: UpdateState;
  info: UpdateInfo;
  install: () => void;
  restart: () => void;
}

const PILL =
  "relative inline-flex h-7 items-center gap-1.5 overflow-hidden rounded-full px-3 text-xs font-medium whitespace-nowrap";
const PILL_BUTTON = `${PILL} transition-colors duration-150 focus-visible:outline-2 focus-visible:outline-offset-2`;
const ICON = "size-3.5 shrink-0";

function PillContent({ state, info, install, restart }: PillContentProps) {
  switch (state.status) {
    case "AVAILABLE":
      return (
        <Hint align="end" text={updateTexts.availableTooltip(info)}>
          {(describedBy) => (
            <button
              type="button"
              aria-describedby={describedBy}
              onClick={install}
              className={`${PILL_BUTTON} border border-primary bg-primary/10 text-primary hover:bg-primary/20 focus-visible:outline-primary`}
            >
              <Download aria-hidden="true" className={ICON} />
              <span>{updateTexts.availableLabel(info.version)}</span>
            </button>
          )}
        </Hint>
      );
    case "DOWNLOADING":
      return (
        <div
          role="status"
          aria-label={updateTexts.downloadingStatus(info.version, state.progress)}
          className={`${PILL} border border-primary/40 text-zinc-100`}
        >
          <span
            aria-hidden="true"
            data-update-progress=""
            style={{ width: `${state.progress}%` }}
            className="absolute inset-y-0 left-0 bg-primary/15 transition-[width] duration-300 ease-out motion-reduce:transition-none"
          />
          <Spinner className={`relative ${ICON} text-primary motion-reduce:animate-none`} />
          <span aria-hidden="true" className="relative tabular-nums">
            {updateTexts.downloadingLabel(state.progress)}
          </span>
        </div>
      );
    case "READY":
      return (
        <Hint align="end" text={updateTexts.readyTooltip}>
          {(describedBy) => (
            <button
              type="button"
              aria-describedby={describedBy}
              onClick={restart}
              className={`${PILL_BUTTON} bg-primary text-black hover:bg-accent-hover focus-visible:outline-primary`}
            >
              <RefreshCw aria-hidden="true" className={ICON} />
              <span>{updateTexts.readyLabel}</span>
            </button>
          )}
        </Hint>
      );
    case "FAILED":
      return (
        <Hint align="end" text={state.error ?? ""}>
          {(describedBy) => (
            <button
              type="button"
              aria-describedby={describedBy}
              onClick={install}
              className={`${PILL_BUTTON} border border-amber-400/60 bg-amber-400/10 text-amber-300 hover:bg-amber-400/20 focus-visible:outline-amber-300`}
            >
              <TriangleAlert aria-hidden="true" className={ICON} />
              <span>{updateTexts.failedLabel}</span>
            </button>
          )}
        </Hint>
      );
    default:
      return null;
  }
}

/** Slides the pill down into the bar the first time it appears, unless motion is unwanted. */
function SlideIn({ children }: { children: ReactNode }) {
  const frame = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const element = frame.current;
    if (element === null || typeof element.animate !== "function" || prefersReducedMotion()) {
      return;
    }
    const animation = element.animate(
      [
        { transform: "translateY(-12px)", opacity: 0 },
        { transform: "translateY(0)", opacity: 1 },
      ],
      { duration: 360, easing: "cubic-bezier(0.22, 1, 0.36, 1)" },
    );
    return () => animation.cancel();
  }, []);
  return (
    <div ref={frame} data-update-pill="" className="flex items-center px-1.5">
      {children}
    </div>
  );
}
