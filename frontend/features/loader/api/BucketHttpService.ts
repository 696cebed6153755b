import { errorMessageOf, errorNameOf } from "../domain/errorText";
import type { Logger } from "../../../core/logging";
import { HostUploadBridge } from "../../../core/host";
import { isHostWorkbook, type HostWorkbook, type WorkbookSource } from "../domain/workbookSource";

/**
 * The Content-Type the backend signs the upload URL for. ".xls" files are sent with it
 * too: another value would no longer match the signature and the store would refuse it.
 */
export const UPLOAD_CONTENT_TYPE =
  "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

/** A PUT that has not answered within five minutes is given up. */
export const UPLOAD_TIMEOUT_MS = 300_000;

const CORS_HINT =
  "TypeError en fetch = request bloqueado por el navegador. Revisar CORS del bucket " +
  "(preflight OPTIONS) y que el Content-Type firmado coincida.";

export interface BucketHttpDeps {
  fetch: typeof fetch;
  logger: Logger;
  /** A monotonic clock in milliseconds, for the elapsed time of the log lines. */
  now: () => number;
  /** The interface's own origin, logged because the store's CORS rules must admit it. */
  origin: () => string;
  timeoutMs: number;
  /** Sends the files chosen in the desktop host's native chooser. */
  host: Pick<HostUploadBridge, "uploadFile" | "cancelUpload">;
}

// The uploader is the one place besides the API client's transport that calls fetch: the
// bytes go from the web view straight to the object store, with no session headers.
const defaultFetch: typeof fetch = (input, init) => fetch(input, init);

const DEFAULT_DEPS: BucketHttpDeps = {
  fetch: defaultFetch,
  logger: console,
  now: () => performance.now(),
  origin: () => (typeof window === "undefined" ? "" : window.location.origin),
  timeoutMs: UPLOAD_TIMEOUT_MS,
  host: new HostUploadBridge(),
};

/** What the two ways of sending answer: the store's status. */
interface StoreAnswer {
  status: number;
  statusText: string;
  ok: boolean;
}

const TIMEOUT_MESSAGE = "La subida tardó más de 5 minutos y se canceló. Inténtalo de nuevo.";

/**
 * What may be logged of a presigned URL: origin and path. The query carries the signature,
 * which would let anyone reading the log upload in the user's name until it expires.
 */
export function loggableTarget(url: string): string {
  try {
    const parsed = new URL(url);
    return `${parsed.origin}${parsed.pathname}`;
  } catch {
    return "<url invalida>";
  }
}

/** Sends files to the object store through presigned URLs. Stateless. */
export class BucketHttpService {
  private readonly deps: BucketHttpDeps;

  constructor(deps: Partial<BucketHttpDeps> = {}) {
    this.deps = { ...DEFAULT_DEPS, ...deps };
  }

  /**
   * PUTs the file's bytes to the URL; resolves with the store's answer when it is a 2xx.
   * A `File` goes from the web view; a host's workbook is sent by the host from the disk,
   * with the same request (PUT, the signed Content-Type alone, the whole file).
   */
  async UploadFileToPresignedURL(url: string, file: WorkbookSource): Promise<StoreAnswer> {
    const { logger, now } = this.deps;
    const target = loggableTarget(url);
    const controller = new AbortController();
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      // The abort's reason is what fetch rejects with, and so what the user reads.
      controller.abort(new DOMException(TIMEOUT_MESSAGE, "AbortError"));
    }, this.deps.timeoutMs);
    const started = now();
    const elapsedMs = () => Math.round(now() - started);

    logger.log("[R2] PUT iniciando", {
      target,
      method: "PUT",
      contentType: UPLOAD_CONTENT_TYPE,
      fileName: file.name,
      fileSizeBytes: file.size,
      origin: this.deps.origin(),
    });

    // Only a rejection of fetch itself is the network layer's; a refused status is ours.
    let networkFailure = false;
    try {
      let response: StoreAnswer;
      try {
        response = isHostWorkbook(file)
          ? await this.sendFromHost(url, file, controller.signal)
          : await this.deps.fetch(url, {
              method: "PUT",
              headers: { "Content-Type": UPLOAD_CONTENT_TYPE },
              body: file,
              signal: controller.signal,
            });
      } catch (error) {
        networkFailure = true;
        throw error;
      }
      logger.log("[R2] PUT respondio", {
        target,
        status: response.status,
        statusText: response.statusText,
        ok: response.ok,
        elapsedMs: elapsedMs(),
      });
      if (response.status < 200 || response.status > 299) {
        throw new Error(`R2 upload failed with status ${response.status} ${response.statusText}`);
      }
      return response;
    } catch (error) {
      const isTypeError = error instanceof TypeError;
      logger.error("[R2] PUT fallo", {
        target,
        elapsedMs: elapsedMs(),
        errorName: errorNameOf(error),
        errorMessage: errorMessageOf(error) ?? String(error),
        aborted: timedOut,
        isTypeError,
        ...(networkFailure && isTypeError ? { hint: CORS_HINT } : {}),
      });
      throw error;
    } finally {
      clearTimeout(timer);
    }
  }

  /** The host's PUT; the abort signal cancels it and rejects with the abort's reason. */
  private async sendFromHost(
    url: string,
    file: HostWorkbook,
    signal: AbortSignal,
  ): Promise<StoreAnswer> {
    const { host } = this.deps;
    const cancel = () => void host.cancelUpload(file.id).catch(() => undefined);
    signal.addEventListener("abort", cancel, { once: true });
    try {
      const answer = await host.uploadFile({
        id: file.id,
        url,
        headers: { "Content-Type": UPLOAD_CONTENT_TYPE },
      });
      return {
        status: answer.status,
        statusText: answer.body.slice(0, 200),
        ok: answer.status >= 200 && answer.status <= 299,
      };
    } catch (error) {
      throw signal.aborted ? signal.reason : error;
    } finally {
      signal.removeEventListener("abort", cancel);
    }
  }
}
