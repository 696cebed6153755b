import { LoaderCircle } from "lucide-react";

/** The turning circle a button shows in place of its icon while its action runs. */
export function Spinner() {
  return <LoaderCircle aria-hidden="true" className="size-4 shrink-0 animate-spin" />;
}
