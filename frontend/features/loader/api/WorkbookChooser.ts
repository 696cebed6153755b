import { HostUploadBridge } from "../../../core/host";
import { hostWorkbook, type HostWorkbook } from "../domain/workbookSource";

export const CHOOSER_TITLE = "Elegir archivo";

/**
 * The desktop host's native chooser of a workbook. A workbook chosen there is sent by the
 * host from the disk; in a browser there is none and the form's own file input is used.
 */
export class WorkbookChooser {
  constructor(
    private readonly host: Pick<
      HostUploadBridge,
      "isAvailable" | "chooseFile"
    > = new HostUploadBridge(),
  ) {}

  isAvailable(): boolean {
    return this.host.isAvailable();
  }

  /** The chosen workbook, or null when the user cancelled. `extensions` as ".xlsx". */
  async choose(extensions: readonly string[]): Promise<HostWorkbook | null> {
    const chosen = await this.host.chooseFile(
      CHOOSER_TITLE,
      extensions.map((extension) => `*${extension}`),
    );
    return chosen === null ? null : hostWorkbook(chosen);
  }
}
