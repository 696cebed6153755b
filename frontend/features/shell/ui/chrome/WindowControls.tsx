import { useEffect, useState, type ReactNode } from "react";
import { WINDOW_EVENTS, type HostWindowBridge } from "../../../../core/host";

export type WindowHost = Pick<
  HostWindowBridge,
  "isAvailable" | "minimise" | "toggleMaximise" | "isMaximised" | "quit" | "on"
>;

interface WindowControlsProps {
  /** The page's window bridge, from the registry. */
  host: WindowHost;
}

/**
 * Minimise, maximise or restore, and close, for the frameless window. Only the desktop host
 * has a window to control: in a plain browser nothing is drawn.
 */
export function WindowControls({ host }: WindowControlsProps) {
  return host.isAvailable() ? <HostWindowButtons host={host} /> : null;
}

function HostWindowButtons({ host }: { host: WindowHost }) {
  const [maximised, setMaximised] = useState(false);

  useEffect(() => {
    let alive = true;
    const ask = () => {
      host.isMaximised().then(
        (value) => {
          if (alive) setMaximised(value);
        },
        // Not knowing keeps the last known state; the next event or resize asks again.
        () => {},
      );
    };
    ask();
    window.addEventListener("resize", ask);
    const unsubscribe = [
      host.on(WINDOW_EVENTS.maximise, () => setMaximised(true)),
      host.on(WINDOW_EVENTS.unmaximise, () => setMaximised(false)),
      host.on(WINDOW_EVENTS.restore, ask),
    ];
    return () => {
      alive = false;
      window.removeEventListener("resize", ask);
      for (const stop of unsubscribe) stop();
    };
  }, [host]);

  const run = (operation: () => Promise<void>, name: string) => () => {
    operation().catch((error: unknown) => console.error(`[window] ${name} failed`, error));
  };

  return (
    <div className="flex items-stretch">
      <WindowButton label="Minimizar" onClick={run(() => host.minimise(), "minimise")}>
        <path d="M1.5 6h9" />
      </WindowButton>
      <WindowButton
        label={maximised ? "Restaurar" : "Maximizar"}
        onClick={run(() => host.toggleMaximise(), "toggle maximise")}
      >
        {maximised ? (
          <>
            <rect x="1.5" y="3.5" width="7" height="7" rx="0.5" />
            <path d="M3.5 3.5V2a.5.5 0 0 1 .5-.5h6a.5.5 0 0 1 .5.5v6a.5.5 0 0 1-.5.5H8.5" />
          </>
        ) : (
          <rect x="1.5" y="1.5" width="9" height="9" rx="0.5" />
        )}
      </WindowButton>
      <WindowButton label="Cerrar" danger onClick={run(() => host.quit(), "quit")}>
        <path d="M2 2l8 8M10 2l-8 8" />
      </WindowButton>
    </div>
  );
}

interface WindowButtonProps {
  label: string;
  danger?: boolean;
  onClick: () => void;
  children: ReactNode;
}

function WindowButton({ label, danger = false, onClick, children }: WindowButtonProps) {
  return (
    <button
      type="button"
      aria-label={label}
      onClick={onClick}
      className={`group flex h-full w-[46px] items-center justify-center transition-colors duration-150 focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-accent ${
        danger ? "hover:bg-red-600" : "hover:bg-white/10"
      }`}
    >
      <svg
        aria-hidden="true"
        viewBox="0 0 12 12"
        width="12"
        height="12"
        fill="none"
        stroke="currentColor"
        strokeWidth="1"
        strokeLinecap="round"
        strokeLinejoin="round"
        className="text-white/60 transition-colors duration-150 group-hover:text-white"
      >
        {children}
      </svg>
    </button>
  );
}
