import { Listbox, ListboxButton } from "@headlessui/react";
import { ChevronDown } from "lucide-react";
import { SelectOptionList } from "./SelectOptionList";

/** An item of a dropdown; other fields ride along and come back in `onChange`. */
export interface SelectItem {
  id: string;
  name: string;
}

interface StyledSelectProps<T extends SelectItem> {
  list: readonly T[];
  value?: T | null;
  onChange: (item: T) => void;
  placeholder?: string;
  className?: string;
}

/** The item a select shows: the value, else a placeholder item, else the first item. */
export function shownItem<T extends SelectItem>(
  list: readonly T[],
  value: T | null | undefined,
  placeholder: string | undefined,
): T | SelectItem | undefined {
  if (value !== undefined && value !== null) {
    return value;
  }
  if (placeholder !== undefined) {
    return { id: "", name: placeholder };
  }
  return list[0];
}

/** A placeholder reads grey; a shown item whose name is a real choice reads white. */
export function isPlaceholderItem(item: SelectItem | undefined, list: readonly SelectItem[]) {
  return item !== undefined && item.id === "" && !list.some((entry) => entry.name === item.name);
}

// Identity, not equality: only the very object shown is marked as chosen, so a placeholder
// never is, and neither is an equal copy of an item.
const sameObject = (a: unknown, b: unknown) => a === b;

/**
 * A full-width dropdown on the accessible listbox primitive (keyboard navigation, focus
 * handling, anchored panel). It keeps no selection of its own: it shows whatever `value`
 * the screen passes back, so passing the placeholder every time makes an "add" picker.
 */
export function StyledSelect<T extends SelectItem>({
  list,
  value,
  onChange,
  placeholder,
  className = "",
}: StyledSelectProps<T>) {
  const shown = shownItem(list, value, placeholder);
  const placeholderShown = isPlaceholderItem(shown, list);

  return (
    <div className={`w-full ${className}`}>
      <Listbox
        value={(shown ?? null) as T | null}
        onChange={(item) => item && onChange(item)}
        by={sameObject}
      >
        <ListboxButton className="relative flex h-9 w-full items-center rounded-lg border border-zinc-800 bg-transparent pr-8 pl-3 text-left text-sm transition-colors hover:border-zinc-700 focus:outline-none data-focus:outline-1 data-focus:outline-white/25">
          <span className={`truncate ${placeholderShown ? "text-zinc-400" : "text-white"}`}>
            {shown?.name ?? ""}
          </span>
          <ChevronDown
            aria-hidden="true"
            className="pointer-events-none absolute top-1/2 right-2.5 size-4 -translate-y-1/2 text-zinc-400"
          />
        </ListboxButton>
        <SelectOptionList list={list} />
      </Listbox>
    </div>
  );
}
