import type { ReactNode } from "react";

interface CardProps {
  title: string;
  titleId?: string;
  description?: string;
  /** Controls at the right of the card's header. */
  action?: ReactNode;
  className?: string;
  children?: ReactNode;
}

/** A panel of the account page: a titled section on the panel surface. */
export function Card({ title, titleId, description, action, className = "", children }: CardProps) {
  return (
    <section
      aria-labelledby={titleId}
      className={`rounded-2xl border border-white/[0.07] bg-panel p-6 ${className}`}
    >
      <div className="flex items-start justify-between gap-4">
        <div className="min-w-0">
          <h2 id={titleId} className="text-base font-semibold text-white">
            {title}
          </h2>
          {description !== undefined && <p className="mt-1 text-sm text-zinc-400">{description}</p>}
        </div>
        {action}
      </div>
      {children}
    </section>
  );
}
