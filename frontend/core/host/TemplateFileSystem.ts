import { HostFileBridge, type DownloadFileResult } from "./HostFileBridge";

/** The file operations the Excel template download needs, over the host's file bridge. */
export class TemplateFileSystem {
  constructor(private readonly bridge: HostFileBridge = new HostFileBridge()) {}

  isAvailable(): boolean {
    return this.bridge.isAvailable();
  }

  /** The chosen folder exactly as the host gave it, or null when the user cancelled. */
  async selectDirectory(title: string): Promise<string | null> {
    const chosen = await this.bridge.selectDirectory(title);
    return chosen.trim() === "" ? null : chosen;
  }

  downloadFile(url: string, directory: string, fileName: string): Promise<DownloadFileResult> {
    return this.bridge.downloadFile({ url, directory, fileName });
  }

  fileExists(path: string): Promise<boolean> {
    return this.bridge.fileExists(path);
  }
}
