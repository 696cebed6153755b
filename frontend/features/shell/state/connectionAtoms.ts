import { atom } from "jotai";

/**
 * The event stream's state as the host reports it ("connecting", "connected",
 * "reconnecting", "unauthorized"), or "unavailable" outside the desktop host.
 */
export const connectionStateAtom = atom<string>("connecting");
