import { X } from "lucide-react";

/** The "Cerrar" cross in the header of a drawer or of the saved-chart viewer. */
export function CloseButton({ onClose }: { onClose: () => void }) {
  return (
    <button
      type="button"
      aria-label="Cerrar"
      onClick={onClose}
      className="flex size-8 shrink-0 items-center justify-center rounded-lg text-zinc-400 transition-colors hover:bg-white/5 hover:text-white focus-visible:outline-2 focus-visible:outline-accent"
    >
      <X aria-hidden="true" className="size-4" />
    </button>
  );
}
