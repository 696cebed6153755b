import { callHost, isHostAvailable } from "./runtime";

export interface DownloadFileRequest {
  url: string;
  directory: string;
  fileName: string;
}

export interface DownloadFileResult {
  /** The file actually written, which may differ from the wished name. */
  path: string;
  bytes: number;
}

/** Bytes the page produced, to be saved in a folder the user chose. */
export interface SaveExportRequest {
  directory: string;
  fileName: string;
  /** The file's bytes in standard base64. */
  data: string;
}

/** Folder choice, downloads into a folder and file checks, all done by the host. */
export class HostFileBridge {
  isAvailable(): boolean {
    return isHostAvailable();
  }

  /** The chosen folder, or an empty text when the user cancelled. */
  async selectDirectory(title: string): Promise<string> {
    if (!this.isAvailable()) {
      throw new Error("host: the SelectDirectory binding is not available");
    }
    return callHost<string>("SelectDirectory", title);
  }

  async downloadFile(request: DownloadFileRequest): Promise<DownloadFileResult> {
    if (!this.isAvailable()) {
      throw new Error("host: the DownloadFile binding is not available");
    }
    return callHost<DownloadFileResult>("DownloadFile", request);
  }

  /**
   * Saves the bytes under the file name the host makes of `fileName`, numbered when taken;
   * answers the file actually written.
   */
  async saveExport(request: SaveExportRequest): Promise<DownloadFileResult> {
    if (!this.isAvailable()) {
      throw new Error("host: the SaveExport binding is not available");
    }
    return callHost<DownloadFileResult>("SaveExport", request);
  }

  /** A browser cannot look at the disk, so outside the host nothing exists. */
  async fileExists(path: string): Promise<boolean> {
    if (!this.isAvailable()) {
      return false;
    }
    return callHost<boolean>("FileExists", path);
  }
}
