import { apiClient, pathSegment, type ApiClient } from "../../../core/api";
import { mapServerError } from "../../../core/errors";
import { limitsFromAnswer, type IngestionLimits } from "../domain/ingestionLimits";
import type { BackendId, IngestionReview, LinkSuggestion } from "../domain/types";
import {
  itemsOf,
  linkResultOf,
  linkSuggestionOf,
  presignedOf,
  reviewOf,
  uploadStatusOf,
} from "./wire";

/** What the backend is told about a file before it hands out an upload URL. */
export interface UploadMetadata {
  name: string;
  size: number;
}

export interface PresignedUpload {
  /** The object store's PUT URL, its signature in the query; empty when the answer lacked it. */
  url: string;
  /** Empty when the answer lacked it. */
  uploadId: string;
}

export interface UploadStatus {
  status: string;
  message?: string;
}

/** The body of a review decision. */
export type ReviewDecision = { accept: BackendId[] } | { dismiss: true };

export interface LinkResult {
  /** Rows linked now. */
  linked: number;
  /** Rows that link once the target's data arrives. */
  pending: number;
}

/** The backend's document engine: uploads, ingestion jobs, reviews and link suggestions. */
export class DocEngineHttpService {
  constructor(readonly httpService: ApiClient = apiClient) {}

  getPresignedURL(metadata: UploadMetadata): Promise<PresignedUpload> {
    return this.call(async () =>
      presignedOf(
        await this.httpService.get("/docengine/url/presigned", {
          name: metadata.name,
          size: metadata.size,
        }),
      ),
    );
  }

  getUploadStatus(uploadId: string): Promise<UploadStatus> {
    return this.call(async () =>
      uploadStatusOf(
        await this.httpService.get(`/docengine/uploads/${pathSegment(uploadId)}/status`),
      ),
    );
  }

  getIngestionLimits(): Promise<IngestionLimits> {
    return this.call(async () =>
      limitsFromAnswer(await this.httpService.get("/docengine/ingestion-limits")),
    );
  }

  listIngestionReviews(): Promise<IngestionReview[]> {
    return this.call(async () =>
      itemsOf(await this.httpService.get("/docengine/ingestion-reviews")).map(reviewOf),
    );
  }

  getIngestionReview(jobId: BackendId): Promise<IngestionReview> {
    return this.call(async () =>
      reviewOf(
        await this.httpService.get(`/docengine/ingestion-jobs/${pathSegment(jobId)}/review`),
      ),
    );
  }

  resolveIngestionReview(jobId: BackendId, decision: ReviewDecision): Promise<void> {
    return this.call(async () => {
      await this.httpService.post(
        `/docengine/ingestion-jobs/${pathSegment(jobId)}/review`,
        decision,
      );
    });
  }

  listLinkSuggestions(): Promise<LinkSuggestion[]> {
    return this.call(async () =>
      itemsOf(await this.httpService.get("/docengine/link-suggestions")).map(linkSuggestionOf),
    );
  }

  resolveLinkSuggestion(id: BackendId, accept: boolean): Promise<LinkResult> {
    const body = accept ? { accept: true } : { dismiss: true };
    return this.call(async () =>
      linkResultOf(
        await this.httpService.post(`/docengine/link-suggestions/${pathSegment(id)}`, body),
      ),
    );
  }

  private async call<T>(work: () => Promise<T>): Promise<T> {
    try {
      return await work();
    } catch (error) {
      throw mapServerError(error);
    }
  }
}
