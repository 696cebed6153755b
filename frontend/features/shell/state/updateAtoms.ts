import { atom } from "jotai";
import { INITIAL_UPDATE_STATE, type UpdateState } from "../domain/updateState";

/**
 * The page's one update state. Not user-scoped: a release concerns the program, and a
 * download under way keeps going across a sign-out.
 */
export const updateStateAtom = atom<UpdateState>(INITIAL_UPDATE_STATE);
