import { singleFlight } from "../../../../core/async";
import type { AppStore } from "../../../../core/state";
import { formulaCatalogAtom } from "../../state/designerAtoms";
import type { FormulaFunction } from "../../domain/schemaModel";
import { consoleLogger, type Logger } from "../../../../core/logging";

/** The backend call this use case needs. */
export interface FormulaCatalogSource {
  getFormulaFunctions(): Promise<FormulaFunction[]>;
}

/**
 * Loads the backend's catalogue of formula functions once per run. The designer asks every
 * time it is shown, so the request is shared while it runs and skipped once it succeeded;
 * a failure leaves the catalogue unloaded (formulas are then checked without it and marked
 * unverified) and the next call tries again.
 */
export class LoadFormulaCatalogExecutor {
  private readonly load = singleFlight(() => this.fetch());

  constructor(
    private readonly api: FormulaCatalogSource,
    private readonly store: AppStore,
    private readonly logger: Logger = consoleLogger,
  ) {}

  /** The catalogue, or null when it could not be loaded; never rejects. */
  execute(): Promise<readonly FormulaFunction[] | null> {
    const loaded = this.store.get(formulaCatalogAtom);
    return loaded !== null ? Promise.resolve(loaded) : this.load();
  }

  private async fetch(): Promise<readonly FormulaFunction[] | null> {
    try {
      const catalog = await this.api.getFormulaFunctions();
      this.store.set(formulaCatalogAtom, catalog);
      return catalog;
    } catch (error) {
      this.logger.warn("[formulas] no se pudo cargar el catalogo de funciones", error);
      return null;
    }
  }
}
