import { useState } from "react";
import { NavLink } from "react-router";
import { HoverLabel } from "../../../core/controls/HoverLabel";
import { LOADER_PAGES, type LoaderPageEntry } from "./loaderPages";

function RailItem({ page }: { page: LoaderPageEntry }) {
  const [hovered, setHovered] = useState(false);
  const Icon = page.icon;
  return (
    <li
      className="relative"
      onPointerEnter={() => setHovered(true)}
      onPointerLeave={() => setHovered(false)}
    >
      <NavLink
        to={`/loader/${page.path}`}
        aria-label={page.label}
        onFocus={() => setHovered(true)}
        onBlur={() => setHovered(false)}
        className={({ isActive }) =>
          `flex size-10 items-center justify-center rounded-xl transition-colors focus-visible:outline-2 focus-visible:outline-accent ${
            isActive ? "bg-accent/10 text-accent" : "text-zinc-500 hover:text-white"
          }`
        }
      >
        <Icon aria-hidden="true" size={20} />
      </NavLink>
      <div className="pointer-events-none absolute top-1/2 left-full ml-3 -translate-y-1/2">
        <HoverLabel isVisible={hovered} text={page.label} />
      </div>
    </li>
  );
}

/** The loader's page switcher: icons at the left edge, each named while hovered. */
export function LoaderRail() {
  return (
    <nav
      aria-label="Páginas de carga"
      className="fixed top-1/2 left-3 z-30 -translate-y-1/2 rounded-2xl border border-zinc-800 bg-panel p-1.5 shadow-lg shadow-black/40"
    >
      <ul className="flex flex-col gap-1">
        {LOADER_PAGES.map((page) => (
          <RailItem key={page.path} page={page} />
        ))}
      </ul>
    </nav>
  );
}
