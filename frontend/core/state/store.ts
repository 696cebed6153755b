import { createStore } from "jotai";

/**
 * The page's one store of state cells. Executors outside React read and write it directly,
 * and the app hands it to the Jotai provider, so both sides see the same cells.
 */
export const appStore = createStore();

export type AppStore = typeof appStore;
