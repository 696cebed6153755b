import { callService, isHostAvailable, onHostEvent } from "./runtime";

/** The host's upload service: files chosen natively, sent by the host from the disk. */
export const UPLOAD_SERVICE = "virelant.UploadService";

/** The page event with an upload's bytes sent so far. */
export const UPLOAD_PROGRESS_EVENT = "upload:progress";

/**
 * A file chosen in the host's native chooser. The host keeps its path; the page refers
 * to it by `id` and knows its name and size, which is what the upload checks read.
 */
export interface HostChosenFile {
  id: string;
  name: string;
  size: number;
}

export interface HostUploadRequest {
  /** A chosen file's id. */
  id: string;
  url: string;
  /** Sent exactly as given. */
  headers: Record<string, string>;
}

/** The store's answer: any status (judging it is the caller's work) and its text. */
export interface HostUploadResult {
  status: number;
  body: string;
}

export interface HostUploadProgress {
  id: string;
  sent: number;
  total: number;
}

/**
 * Uploads through the host: it PUTs the file from the disk with its own HTTP stack, at
 * the network's speed, where the web view's upload path is several times slower.
 */
export class HostUploadBridge {
  isAvailable(): boolean {
    return isHostAvailable();
  }

  /** The chosen file, or null when the user cancelled. */
  async chooseFile(title: string, patterns: readonly string[]): Promise<HostChosenFile | null> {
    const chosen = await callService<HostChosenFile>(UPLOAD_SERVICE, "ChooseFile", title, patterns);
    return chosen.id === "" ? null : chosen;
  }

  async uploadFile(request: HostUploadRequest): Promise<HostUploadResult> {
    return callService<HostUploadResult>(UPLOAD_SERVICE, "UploadFile", request);
  }

  /** Ends the upload of `id` under way; its `uploadFile` then rejects. */
  async cancelUpload(id: string): Promise<void> {
    await callService(UPLOAD_SERVICE, "CancelUpload", id);
  }

  onProgress(callback: (progress: HostUploadProgress) => void): () => void {
    return onHostEvent(UPLOAD_PROGRESS_EVENT, (data) => callback(data as HostUploadProgress));
  }
}
