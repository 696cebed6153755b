import { Link, useLocation } from "react-router";
import { isSectionActive, type Section } from "./sections";

interface SectionNavProps {
  sections: readonly Pick<Section, "path" | "label">[];
}

/** The title bar's section links, in table order, with an underline under the active one. */
export function SectionNav({ sections }: SectionNavProps) {
  const { pathname } = useLocation();
  return (
    <nav aria-label="Secciones" className="flex h-full items-stretch gap-0.5">
      {sections.map((section) => {
        const active = isSectionActive(section, pathname);
        return (
          <Link
            key={section.path}
            to={section.path}
            aria-current={active ? "page" : undefined}
            className={`relative flex items-center px-3.5 text-[13px] font-medium transition-colors duration-200 focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-accent ${
              active ? "bg-white/5 text-accent" : "text-zinc-400 hover:text-white"
            }`}
          >
            {section.label}
            <span
              aria-hidden="true"
              className={`absolute inset-x-2 bottom-0 h-0.5 rounded-full bg-accent transition-opacity duration-200 ${
                active ? "opacity-100" : "opacity-0"
              }`}
            />
          </Link>
        );
      })}
    </nav>
  );
}
