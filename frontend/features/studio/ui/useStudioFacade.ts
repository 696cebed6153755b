import { useExecutors } from "../../../core/registry";
import type { StudioFacade } from "../usecases/StudioFacade";

/** The studio's part of the page's registry. */
export interface StudioExecutors {
  studioFacade: StudioFacade;
}

/** The studio's use cases, as its screens read them from the page's registry. */
export function useStudioFacade(): StudioFacade {
  return useExecutors<StudioExecutors>().studioFacade;
}
