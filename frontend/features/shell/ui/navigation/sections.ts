import type { ComponentType } from "react";

/** A screen shown inside its section; its label names it but the shell does not show it. */
export interface SectionChild {
  /** Relative to the section; empty for the section's own index screen. */
  path: string;
  label: string;
  component: ComponentType;
}

/** One entry of the section table; the table's order is the navigation's order. */
export interface Section {
  /** Absolute. */
  path: string;
  /** Text of the navigation link. */
  label: string;
  /** The section's screen, or the frame its children are shown in. */
  component: ComponentType;
  /** Carried with the entry; the route guard checks one list for every section. */
  roles: readonly string[];
  children?: readonly SectionChild[];
}

/** The rule of the title bar's links: a link is active anywhere below its section's path. */
export function isSectionActive(section: Pick<Section, "path">, pathname: string): boolean {
  return pathname.startsWith(section.path);
}
