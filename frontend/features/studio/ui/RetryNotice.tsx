import { RotateCw } from "lucide-react";

interface RetryNoticeProps {
  title: string;
  text?: string;
  onRetry: () => void;
}

/** What a panel shows when its content could not be read: why, and a way to try again. */
export function RetryNotice({ title, text, onRetry }: RetryNoticeProps) {
  return (
    <div className="flex flex-col items-center gap-3 px-4 py-10 text-center">
      <p className="text-sm font-medium text-white">{title}</p>
      {text !== undefined ? <p className="text-sm text-zinc-400">{text}</p> : null}
      <button
        type="button"
        onClick={onRetry}
        className="inline-flex h-8 items-center gap-1.5 rounded-lg border border-zinc-800 px-3 text-xs font-medium text-zinc-200 transition-colors hover:border-zinc-700 hover:bg-white/5 hover:text-white focus-visible:outline-2 focus-visible:outline-accent"
      >
        <RotateCw aria-hidden="true" className="size-3.5" />
        Reintentar
      </button>
    </div>
  );
}
