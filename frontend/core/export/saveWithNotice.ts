import { notices } from "../notices";
import { baseName, ExportSaver, type ExportFile } from "./exportSaver";

export const EXPORT_TEXTS = {
  saved: "Archivo exportado",
  failed: "No se pudo exportar",
  changeFolder: "Cambiar carpeta",
  folderChanged: "Carpeta de exportación cambiada",
} as const;

let shared: ExportSaver | undefined;

/** The one saver of the page; tests may hand their own to the functions below. */
export function exportSaver(): ExportSaver {
  shared ??= new ExportSaver();
  return shared;
}

/** Asks for another folder for the exports and says which was chosen. */
export async function changeExportFolder(saver: ExportSaver = exportSaver()): Promise<void> {
  try {
    const folder = await saver.chooseFolder();
    if (folder !== null) notices.info({ title: EXPORT_TEXTS.folderChanged, description: folder });
  } catch (error) {
    notices.error({ title: EXPORT_TEXTS.failed, description: messageOf(error) });
  }
}

function messageOf(error: unknown): string {
  return error instanceof Error && error.message ? error.message : String(error);
}

/**
 * Makes the file (which may fail) and saves it. Inside the host a notice names the file
 * written and its folder, with a way to choose another folder; a browser shows its own
 * download. Any failure is one error notice. Answers whether a file was saved.
 */
export async function saveExport(
  make: () => Promise<ExportFile> | ExportFile,
  saver: ExportSaver = exportSaver(),
): Promise<boolean> {
  try {
    const saved = await saver.save(await make());
    if (saved === null) return false;
    if (saved.kind === "folder") {
      notices.success({
        title: EXPORT_TEXTS.saved,
        description: `${baseName(saved.path)} en ${saved.folder}`,
        button: { title: EXPORT_TEXTS.changeFolder, onClick: () => void changeExportFolder(saver) },
      });
    }
    return true;
  } catch (error) {
    console.error("[export] saving failed", error);
    notices.error({ title: EXPORT_TEXTS.failed, description: messageOf(error) });
    return false;
  }
}
