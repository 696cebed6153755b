import { FadePresence } from "./FadePresence";

interface HoverLabelProps {
  isVisible: boolean;
  text: string;
}

/** A small accent pill that fades in while its owner is hovered; the caller places it. */
export function HoverLabel({ isVisible, text }: HoverLabelProps) {
  return (
    <FadePresence isActive={isVisible}>
      <span className="pointer-events-none rounded-full bg-accent px-2 py-0.5 text-xs whitespace-nowrap text-black">
        {text}
      </span>
    </FadePresence>
  );
}
