import {
  Box,
  ChartColumn,
  CircleCheck,
  CircleX,
  Clock,
  Database,
  FileText,
  LoaderCircle,
  RefreshCw,
  Sparkles,
  TriangleAlert,
  type LucideIcon,
} from "lucide-react";
import { JobStatus } from "../../../core/jobs";
import { NotificationType } from "../../../core/jobs";

const TYPE_ICONS: Readonly<Record<string, LucideIcon>> = {
  [NotificationType.INGESTION]: Database,
  [NotificationType.CHART_GENERATION]: ChartColumn,
  [NotificationType.SCHEMA_PROPOSAL]: Sparkles,
  [NotificationType.LOADER_TEMPLATE]: FileText,
};

/** The type's icon; a type the panel does not know gets a neutral box. */
export function TypeIcon({ type }: { type: string }) {
  const Icon = Object.hasOwn(TYPE_ICONS, type) ? (TYPE_ICONS[type] as LucideIcon) : Box;
  return <Icon aria-hidden="true" className="size-4 text-zinc-300" />;
}

const STATUS_ICONS: Readonly<Record<string, { Icon: LucideIcon; className: string }>> = {
  [JobStatus.COMPLETED]: { Icon: CircleCheck, className: "text-emerald-400" },
  [JobStatus.FAILED]: { Icon: CircleX, className: "text-red-400" },
  [JobStatus.NEEDS_REVIEW]: { Icon: TriangleAlert, className: "text-amber-400" },
  [JobStatus.RETRYING]: { Icon: RefreshCw, className: "text-amber-400" },
  [JobStatus.PROCESSING]: {
    Icon: LoaderCircle,
    className: "animate-spin text-accent motion-reduce:animate-none",
  },
};

const PENDING_ICON = { Icon: Clock, className: "text-zinc-500" };

export function StatusIcon({ status }: { status: string }) {
  const { Icon, className } = Object.hasOwn(STATUS_ICONS, status)
    ? (STATUS_ICONS[status] as typeof PENDING_ICON)
    : PENDING_ICON;
  return <Icon aria-hidden="true" className={`mt-[3px] size-3.5 shrink-0 ${className}`} />;
}
