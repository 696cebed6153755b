import { AppError } from "../../../core/errors";
import type { AppStore } from "../../../core/state";
import type { BucketHttpService } from "../api/BucketHttpService";
import type { DocEngineHttpService, UploadMetadata } from "../api/DocEngineHttpService";
import { uploadProgressAtom } from "../state/loaderAtoms";
import { consoleLogger, type Logger } from "../../../core/logging";
import type { TrackIngestionExecutor } from "./TrackIngestionExecutor";
import type { WorkbookSource } from "../domain/workbookSource";

/** The progress cell's steps: started, URL obtained, stored. */
export const PROGRESS_STARTED = 10;
export const PROGRESS_URL_OBTAINED = 50;
export const PROGRESS_STORED = 100;

export const MISSING_UPLOAD_URL_MESSAGE =
  "El servidor no entregó la dirección para subir el archivo. Inténtalo de nuevo en unos minutos.";

/**
 * Takes a checked workbook to the backend: asks for a presigned URL, sends the bytes straight
 * to the object store, and hands the upload to the tracker. The file never passes through
 * the backend's API; one chosen in the desktop host's chooser is sent by the host. Rejects with the first error met, leaving the progress
 * where it stopped; nothing is tracked unless the file was stored.
 */
export class UploadSpreadsheetExecutor {
  constructor(
    readonly dataLoaderHttpService: Pick<DocEngineHttpService, "getPresignedURL">,
    readonly bucketHttpService: Pick<BucketHttpService, "UploadFileToPresignedURL">,
    readonly store: AppStore,
    readonly trackIngestion: Pick<TrackIngestionExecutor, "register">,
    private readonly logger: Logger = consoleLogger,
  ) {}

  async execute(metadata: UploadMetadata, file: WorkbookSource): Promise<void> {
    this.logger.log("[upload] iniciando subida", { name: metadata.name, sizeBytes: file.size });
    this.store.set(uploadProgressAtom, PROGRESS_STARTED);

    const { url, uploadId } = await this.dataLoaderHttpService.getPresignedURL(metadata);
    if (url === "") {
      // A PUT to an empty URL would go to the page's own address; say what went wrong.
      this.logger.error("[upload] la respuesta no trae la url presignada", { uploadId });
      throw new AppError("Subida no disponible", MISSING_UPLOAD_URL_MESSAGE, 502);
    }
    this.logger.log("[upload] presigned url obtenida");
    this.store.set(uploadProgressAtom, PROGRESS_URL_OBTAINED);

    await this.bucketHttpService.UploadFileToPresignedURL(url, file);
    this.logger.log("[upload] subida completada");
    this.store.set(uploadProgressAtom, PROGRESS_STORED);
    this.trackIngestion.register(uploadId, metadata.name);
  }
}
