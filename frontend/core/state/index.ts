export { appStore, type AppStore } from "./store";
export { resetUserScopedCells, userScopedAtom } from "./userScoped";
