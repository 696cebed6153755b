import { useAtomValue } from "jotai";
import { Bell } from "lucide-react";
import { useEffect, useId, useRef } from "react";
import { useNavigate } from "react-router";
import type { NotificationRecord } from "../../../core/jobs";
import { badgeText, bellLabel } from "../domain/notificationTexts";
import { notificationsAtom, unreadCountAtom } from "../state/notificationsAtoms";
import { useExecutors } from "../../../core/registry";
import type { NotificationsExecutors } from "../usecases/notificationsExecutors";
import { NotificationRow, needsReview } from "./NotificationRow";
import { usePanelClock } from "./usePanelClock";

/** The bell's part of the executor registry: notifications keep a registry of their own. */
export interface NotificationsPart {
  notifications: Pick<NotificationsExecutors, "markNotificationsReadExecutor">;
}

/** The title bar's bell: the unread count, and the feed in a panel below it. */
export function NotificationsBell() {
  const reads = useExecutors<NotificationsPart>().notifications.markNotificationsReadExecutor;
  const records = useAtomValue(notificationsAtom);
  const unread = useAtomValue(unreadCountAtom);
  const { open, now, show: setOpen } = usePanelClock();
  const panelId = useId();
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const navigate = useNavigate();
  const badge = badgeText(unread);

  useEffect(() => {
    if (!open) {
      return;
    }
    const onPress = (event: MouseEvent) => {
      if (root.current !== null && !root.current.contains(event.target as Node)) {
        setOpen(false);
      }
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        setOpen(false);
        button.current?.focus();
      }
    };
    document.addEventListener("mousedown", onPress);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPress);
      document.removeEventListener("keydown", onKey);
    };
  }, [open, setOpen]);

  const openRecord = (record: NotificationRecord) => {
    if (needsReview(record)) {
      setOpen(false);
      navigate("/loader/load-file");
    }
    if (record.readState !== "read") {
      reads.one(record.id).catch((error: unknown) => {
        console.error("[notifications] mark read", error);
      });
    }
  };

  const readAll = () => {
    reads.all().catch((error: unknown) => {
      console.error("[notifications] mark all read", error);
    });
  };

  return (
    <div ref={root} className="relative flex items-center px-1.5">
      <button
        ref={button}
        type="button"
        aria-label={bellLabel(unread)}
        aria-expanded={open}
        aria-controls={open ? panelId : undefined}
        onClick={() => setOpen(!open)}
        className={`relative flex size-9 items-center justify-center rounded-lg transition-colors duration-150 focus-visible:outline-2 focus-visible:outline-accent ${
          open ? "bg-white/10 text-white" : "text-zinc-400 hover:bg-white/[0.07] hover:text-white"
        }`}
      >
        <Bell aria-hidden="true" className="size-[18px]" strokeWidth={1.75} />
        {badge !== null && (
          <span
            aria-hidden="true"
            className="absolute -top-0.5 -right-0.5 flex h-4 min-w-4 items-center justify-center rounded-full bg-accent px-1 text-[10px] leading-none font-semibold text-black tabular-nums ring-2 ring-black"
          >
            {badge}
          </span>
        )}
      </button>

      {open && (
        <div
          id={panelId}
          role="dialog"
          aria-label="Notificaciones"
          className="absolute top-full right-1.5 z-50 mt-2 flex max-h-[70vh] w-[min(380px,92vw)] flex-col overflow-hidden rounded-xl border border-white/10 bg-drawer shadow-2xl shadow-black/80"
        >
          <div className="flex h-12 shrink-0 items-center justify-between gap-3 border-b border-white/[0.07] px-4">
            <h2 className="text-sm font-semibold text-white">Notificaciones</h2>
            {unread > 0 && (
              <button
                type="button"
                onClick={readAll}
                className="rounded-md px-2 py-1 text-xs font-medium text-accent transition-colors duration-150 hover:bg-accent/10 hover:text-accent-hover focus-visible:outline-2 focus-visible:outline-accent"
              >
                Marcar todo como leído
              </button>
            )}
          </div>
          {records.length === 0 ? (
            <p className="px-4 py-10 text-center text-sm text-zinc-400">
              No tienes notificaciones.
            </p>
          ) : (
            <ul className="min-h-0 flex-1 divide-y divide-white/[0.05] overflow-y-auto overscroll-contain">
              {records.map((record) => (
                <NotificationRow key={record.id} record={record} now={now} onOpen={openRecord} />
              ))}
            </ul>
          )}
        </div>
      )}
    </div>
  );
}
