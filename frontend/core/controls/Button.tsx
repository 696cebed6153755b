import type { ButtonHTMLAttributes } from "react";

type Variant = "primary" | "secondary" | "ghost";

const VARIANTS: Record<Variant, string> = {
  primary:
    "bg-accent text-black hover:bg-accent-hover disabled:bg-accent/50 disabled:text-black/70",
  secondary:
    "border border-zinc-800 bg-white/[0.03] text-zinc-200 hover:border-zinc-700 hover:bg-white/[0.06] hover:text-white disabled:text-zinc-500",
  ghost: "text-zinc-300 hover:bg-white/5 hover:text-white disabled:text-zinc-500",
};

interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: Variant;
}

/** The interface's button: accent for the main action, quiet zinc for the others. */
export function Button({
  variant = "secondary",
  className = "",
  type = "button",
  ...rest
}: ButtonProps) {
  return (
    <button
      type={type}
      className={`inline-flex h-9 items-center justify-center gap-2 rounded-lg px-4 text-sm font-medium transition-colors focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent disabled:cursor-not-allowed ${VARIANTS[variant]} ${className}`}
      {...rest}
    />
  );
}
