// The chart studio: what the app wiring uses.

export type { StudioFacade, ChartOutcome } from "./usecases/StudioFacade";
