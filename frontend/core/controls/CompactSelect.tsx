import { Listbox, ListboxButton } from "@headlessui/react";
import { ChevronDown } from "lucide-react";
import { useState } from "react";
import { SelectOptionList } from "./SelectOptionList";
import type { SelectItem } from "./StyledSelect";

interface CompactSelectProps<T extends SelectItem> {
  list: readonly T[];
  value?: T | null;
  onChange: (item: T) => void;
  className?: string;
}

/**
 * The narrow dropdown of toolbars. Unlike `StyledSelect` it remembers the last item chosen
 * (starting with the first) and shows it whenever the screen passes no `value`.
 */
export function CompactSelect<T extends SelectItem>({
  list,
  value,
  onChange,
  className = "",
}: CompactSelectProps<T>) {
  const [remembered, setRemembered] = useState<T | undefined>(undefined);
  const shown = value ?? remembered ?? list[0];

  const choose = (item: T | null) => {
    if (item === null) return;
    setRemembered(item);
    onChange(item);
  };

  return (
    <div className={`w-44 ${className}`}>
      <Listbox value={shown ?? null} onChange={choose} by={(a, b) => a === b}>
        <ListboxButton className="relative flex h-8 w-full items-center rounded-lg border border-zinc-700 bg-black pr-7 pl-2.5 text-left text-xs text-white transition-colors hover:border-zinc-600 focus:outline-none data-focus:outline-1 data-focus:outline-white/25">
          <span className="truncate">{shown?.name ?? ""}</span>
          <ChevronDown
            aria-hidden="true"
            className="pointer-events-none absolute top-1/2 right-2 size-3.5 -translate-y-1/2 text-zinc-400"
          />
        </ListboxButton>
        <SelectOptionList list={list} compact />
      </Listbox>
    </div>
  );
}
