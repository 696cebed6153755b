import type { HostChosenFile } from "../../../core/host";

/** A workbook chosen in the desktop host's native chooser: the host sends it from the disk. */
export interface HostWorkbook extends HostChosenFile {
  readonly kind: "host";
  /** The host does not say; the checks go by the name's extension. */
  readonly type: "";
}

/** What the upload form holds: a browser `File` (picked or dropped) or a host's file. */
export type WorkbookSource = File | HostWorkbook;

export function hostWorkbook(chosen: HostChosenFile): HostWorkbook {
  return { kind: "host", type: "", id: chosen.id, name: chosen.name, size: chosen.size };
}

export function isHostWorkbook(source: WorkbookSource): source is HostWorkbook {
  return !(source instanceof Blob) && source.kind === "host";
}
