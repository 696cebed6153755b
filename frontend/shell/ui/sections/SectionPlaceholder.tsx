import type { LucideIcon } from "lucide-react";
import { Outlet } from "react-router";

interface SectionPlaceholderProps {
  title: string;
  description: string;
  icon: LucideIcon;
}

/** A section screen that is not built yet: its title and what it will hold. */
export function SectionPlaceholder({ title, description, icon: Icon }: SectionPlaceholderProps) {
  return (
    <div className="mx-auto w-full max-w-5xl px-8 py-10">
      <h1 className="text-2xl font-semibold tracking-tight text-white">{title}</h1>
      <div className="mt-8 flex flex-col items-center justify-center gap-3 rounded-2xl border border-dashed border-white/10 bg-panel px-6 py-16 text-center">
        <span className="flex size-11 items-center justify-center rounded-xl border border-white/10 bg-white/[0.04]">
          <Icon aria-hidden="true" className="size-5 text-accent" strokeWidth={1.75} />
        </span>
        <p className="max-w-sm text-sm text-zinc-400">{description}</p>
      </div>
    </div>
  );
}

/** The frame of a section whose screens are not built yet: it only holds the child screen. */
export function SectionFrame() {
  return <Outlet />;
}
