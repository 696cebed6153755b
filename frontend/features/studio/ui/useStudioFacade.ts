import { useExecutors } from "../../../core/registry";
import type { StudioFacade } from "../usecases/StudioFacade";
import type { StudioExecutors } from "../usecases/studioExecutors";

/** The studio's use cases, as its screens read them from the page's registry. */
export function useStudioFacade(): StudioFacade {
  return useExecutors<Pick<StudioExecutors, "studioFacade">>().studioFacade;
}
