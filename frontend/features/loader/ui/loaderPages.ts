import { FileUp, PencilRuler, type LucideIcon } from "lucide-react";

/** The loader's pages, in the rail's order; paths are relative to "/loader". */
export interface LoaderPageEntry {
  path: string;
  label: string;
  icon: LucideIcon;
}

export const LOAD_FILE_PATH = "load-file";
export const DESIGN_PATH = "design";

export const LOADER_PAGES: readonly LoaderPageEntry[] = [
  { path: LOAD_FILE_PATH, label: "Cargar mi archivo", icon: FileUp },
  { path: DESIGN_PATH, label: "Diseñar mi archivo", icon: PencilRuler },
];
