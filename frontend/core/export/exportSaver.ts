import { HostFileBridge } from "../host/HostFileBridge";
import { readExportDirectory, writeExportDirectory } from "./exportFolder";

/** A file made by the page: the name it should get and its bytes. */
export interface ExportFile {
  name: string;
  bytes: Uint8Array;
  type: string;
}

/** Where a saved file went: the host's path, or only the name of a browser download. */
export type SavedExport =
  { kind: "folder"; path: string; folder: string } | { kind: "download"; name: string };

export const CHOOSE_FOLDER_TITLE = "Elegir la carpeta de las exportaciones";

// Errors of the host that mean the remembered folder is gone or unusable: the next export
// asks for a folder again instead of failing the same way for ever.
const FOLDER_GONE =
  /export: (directory .* is not accessible|.* is not a directory|cannot write in)/;

// Base64 in slices: String.fromCharCode takes its arguments on the stack.
export function toBase64(bytes: Uint8Array): string {
  let binary = "";
  const slice = 0x8000;
  for (let i = 0; i < bytes.length; i += slice) {
    binary += String.fromCharCode(...bytes.subarray(i, i + slice));
  }
  return btoa(binary);
}

/** An ordinary browser download of `file`, through an object URL. */
export function browserDownload(file: ExportFile): void {
  const url = URL.createObjectURL(new Blob([file.bytes as BlobPart], { type: file.type }));
  const link = document.createElement("a");
  link.href = url;
  link.download = file.name;
  link.rel = "noopener";
  document.body.append(link);
  link.click();
  link.remove();
  // The download has taken the data by the time the click returns in every browser here,
  // but a moment's grace costs nothing.
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

/**
 * Saves exported files: inside the desktop host into the folder the user chose (asked for on
 * the first export and remembered), in a plain browser as ordinary downloads.
 */
export class ExportSaver {
  constructor(
    private readonly bridge: HostFileBridge = new HostFileBridge(),
    private readonly download: (file: ExportFile) => void = browserDownload,
  ) {}

  inHost(): boolean {
    return this.bridge.isAvailable();
  }

  /** The folder exports go to, or "" before the first choice. */
  folder(): string {
    return readExportDirectory();
  }

  /** Asks for a folder and remembers it; null when the user cancelled. */
  async chooseFolder(): Promise<string | null> {
    const chosen = (await this.bridge.selectDirectory(CHOOSE_FOLDER_TITLE)).trim();
    if (chosen === "") return null;
    writeExportDirectory(chosen);
    return chosen;
  }

  /** Saves `file`; null when the user was asked for a folder and cancelled. */
  async save(file: ExportFile): Promise<SavedExport | null> {
    if (!this.inHost()) {
      this.download(file);
      return { kind: "download", name: file.name };
    }
    const folder = this.folder() || (await this.chooseFolder());
    if (folder === null) return null;
    try {
      const saved = await this.bridge.saveExport({
        directory: folder,
        fileName: file.name,
        data: toBase64(file.bytes),
      });
      return { kind: "folder", path: saved.path, folder };
    } catch (error) {
      if (error instanceof Error && FOLDER_GONE.test(error.message)) writeExportDirectory("");
      throw error;
    }
  }
}

/** The last part of a path, for a notice that names the file written. */
export function baseName(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}
