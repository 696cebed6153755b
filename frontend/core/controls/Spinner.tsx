import { LoaderCircle } from "lucide-react";

/** The small turning circle of a request under way, shown in place of a button's icon. */
export function Spinner({ className = "size-4" }: { className?: string }) {
  return <LoaderCircle aria-hidden="true" className={`shrink-0 animate-spin ${className}`} />;
}
