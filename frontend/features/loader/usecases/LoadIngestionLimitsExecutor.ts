import { singleFlight } from "../../../core/async";
import type { AppStore } from "../../../core/state";
import type { DocEngineHttpService } from "../api/DocEngineHttpService";
import type { IngestionLimits } from "../domain/ingestionLimits";
import { ingestionLimitsAtom, ingestionLimitsLoadedAtom } from "../state/loaderAtoms";
import { consoleLogger, type Logger } from "../../../core/logging";

/**
 * Reads the tenant's upload limits once per run. Every screen that shows the drop zone asks,
 * so the read is shared while it runs and skipped once it has succeeded; a failure leaves
 * the limits unloaded, so the next caller tries again, and meanwhile the defaults apply.
 */
export class LoadIngestionLimitsExecutor {
  private readonly read = singleFlight(() => this.load());

  constructor(
    readonly http: Pick<DocEngineHttpService, "getIngestionLimits">,
    readonly store: AppStore,
    private readonly logger: Logger = consoleLogger,
  ) {}

  /** The current limits; never rejects. */
  execute(): Promise<IngestionLimits> {
    if (this.loaded) {
      return Promise.resolve(this.store.get(ingestionLimitsAtom));
    }
    return this.read();
  }

  /** The tenant's limits were read; a cell of the user's, so a sign-out forgets it. */
  get loaded(): boolean {
    return this.store.get(ingestionLimitsLoadedAtom);
  }

  /** The read under way, or null. */
  get loading(): Promise<IngestionLimits> | null {
    return this.read.current;
  }

  private async load(): Promise<IngestionLimits> {
    try {
      const limits = await this.http.getIngestionLimits();
      this.store.set(ingestionLimitsAtom, limits);
      this.store.set(ingestionLimitsLoadedAtom, true);
      return limits;
    } catch (error) {
      this.logger.warn(
        "[ingesta] no se pudieron cargar los limites, se usan los por defecto",
        error,
      );
      return this.store.get(ingestionLimitsAtom);
    }
  }
}
