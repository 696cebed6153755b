import { AppError } from "../../../../core/errors";
import type { TemplateFileSystem } from "../../../../core/host";

export const SELECT_DIRECTORY_TITLE = "Elige donde guardar la plantilla Excel";

/** Lets the user pick the folder a template is downloaded into; the host's dialog. */
export class SelectTemplateDirectoryExecutor {
  constructor(
    private readonly files: Pick<TemplateFileSystem, "isAvailable" | "selectDirectory">,
  ) {}

  /** Only the desktop host has a folder dialog (and can write the file there). */
  isAvailable(): boolean {
    return this.files.isAvailable();
  }

  /** The chosen folder, or null when the user cancelled. */
  async execute(): Promise<string | null> {
    if (!this.files.isAvailable()) {
      throw new AppError(
        "No disponible",
        "Elegir una carpeta solo esta disponible en la app de escritorio",
        501,
      );
    }
    const chosen = await this.files.selectDirectory(SELECT_DIRECTORY_TITLE);
    return chosen === null || chosen.trim() === "" ? null : chosen;
  }
}
