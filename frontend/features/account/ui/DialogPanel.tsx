import type { ReactNode } from "react";

interface DialogPanelProps {
  titleId: string;
  title: string;
  subtitle?: string;
  footer: ReactNode;
  children?: ReactNode;
}

/** The surface of the account page's dialogs: title, body, buttons at the bottom right. */
export function DialogPanel({ titleId, title, subtitle, footer, children }: DialogPanelProps) {
  return (
    <div className="w-[26rem] max-w-full rounded-2xl border border-white/10 bg-panel p-6 shadow-2xl shadow-black/70">
      <h2 id={titleId} className="text-lg font-semibold text-white">
        {title}
      </h2>
      {subtitle !== undefined && <p className="mt-1 text-sm text-zinc-400">{subtitle}</p>}
      <div className="mt-5 flex flex-col gap-4">{children}</div>
      <div className="mt-6 flex justify-end gap-2">{footer}</div>
    </div>
  );
}
