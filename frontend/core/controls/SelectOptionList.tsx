import { ListboxOption, ListboxOptions } from "@headlessui/react";
import { Check } from "lucide-react";
import type { SelectItem } from "./StyledSelect";

interface SelectOptionListProps {
  list: readonly SelectItem[];
  /** The toolbar size: smaller type and check mark, black panel. */
  compact?: boolean;
}

/** The anchored panel of a dropdown: one row per item, a check mark on the chosen one. */
export function SelectOptionList({ list, compact = false }: SelectOptionListProps) {
  const panel = compact ? "border-zinc-700 bg-black text-xs" : "border-zinc-800 bg-panel text-sm";
  return (
    <ListboxOptions
      anchor={{ to: "bottom start", gap: 4 }}
      transition
      className={`z-[60] w-(--button-width) rounded-lg border p-1 shadow-xl shadow-black/50 transition duration-100 ease-in focus:outline-none data-leave:data-closed:opacity-0 ${panel}`}
    >
      {list.map((item) => (
        <ListboxOption
          key={item.id}
          value={item}
          className="group flex cursor-default items-center gap-2 rounded-md px-2 py-1.5 text-zinc-200 select-none data-focus:bg-white/5"
        >
          <Check
            aria-hidden="true"
            className={`invisible shrink-0 text-accent group-data-selected:visible ${compact ? "size-3" : "size-3.5"}`}
          />
          <span className="truncate">{item.name}</span>
        </ListboxOption>
      ))}
    </ListboxOptions>
  );
}
