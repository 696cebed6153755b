/** A centred turning ring with an optional label, announced politely as a status. */
export function LoadingIndicator({ label }: { label?: string }) {
  return (
    <div role="status" className="flex flex-col items-center justify-center gap-3 py-16">
      <span
        aria-hidden="true"
        className="size-8 animate-spin rounded-full border-2 border-zinc-800 border-t-accent"
      />
      {label ? <p className="text-sm text-zinc-400">{label}</p> : null}
    </div>
  );
}
