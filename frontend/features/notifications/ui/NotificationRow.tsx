import { JobStatus } from "../../../core/jobs";
import { NotificationType, type NotificationRecord } from "../../../core/jobs";
import { jobDuration, relativeTime, scopeLabel, typeLabel } from "../domain/notificationTexts";
import { StatusIcon, TypeIcon } from "./notificationIcons";

interface NotificationRowProps {
  record: NotificationRecord;
  now: number;
  onOpen: (record: NotificationRecord) => void;
}

export function needsReview(record: NotificationRecord): boolean {
  return record.type === NotificationType.INGESTION && record.status === JobStatus.NEEDS_REVIEW;
}

/** One record of the panel: what happened, to which job, for whom and when. */
export function NotificationRow({ record, now, onOpen }: NotificationRowProps) {
  const unread = record.readState !== "read";
  const duration = jobDuration(record.startedAt, record.finishedAt);
  // Each part keeps its words together; a narrow panel wraps only between parts.
  const meta = [
    typeLabel(record.type),
    scopeLabel(record.scope),
    relativeTime(record.updatedAt, now),
    duration === null ? "" : `tardó ${duration}`,
  ].filter((part) => part !== "");

  return (
    <li>
      <button
        type="button"
        onClick={() => onOpen(record)}
        data-read-state={unread ? "unread" : "read"}
        className={`group flex w-full items-start gap-3 px-4 py-3 text-left transition-colors duration-150 hover:bg-white/[0.06] focus-visible:bg-white/[0.06] focus-visible:outline-none ${
          unread ? "bg-white/[0.03]" : ""
        }`}
      >
        <span className="mt-0.5 flex size-8 shrink-0 items-center justify-center rounded-lg border border-white/10 bg-white/[0.04]">
          <TypeIcon type={record.type} />
        </span>
        <span className="flex min-w-0 flex-1 flex-col gap-1">
          <span className="flex items-start gap-1.5">
            <StatusIcon status={record.status} />
            <span
              className={`line-clamp-2 text-[13px] leading-5 ${
                unread ? "font-medium text-white" : "text-zinc-400"
              }`}
            >
              {record.title}
            </span>
          </span>
          {record.message !== undefined && record.message !== "" && (
            <span className="line-clamp-2 text-xs leading-[18px] text-zinc-300">
              {record.message}
            </span>
          )}
          {needsReview(record) && (
            <span className="text-xs font-medium text-amber-400">Necesita tu revisión · Abrir</span>
          )}
          <span className="text-[11px] leading-4 text-zinc-400">
            {meta.map((part, i) => (
              <span key={i} className="whitespace-nowrap">
                {i > 0 && " · "}
                {part}
              </span>
            ))}
          </span>
        </span>
        {unread && (
          <span
            role="img"
            aria-label="Sin leer"
            className="mt-2 size-2 shrink-0 rounded-full bg-accent shadow-[0_0_8px_rgba(197,244,4,0.5)]"
          />
        )}
      </button>
    </li>
  );
}
