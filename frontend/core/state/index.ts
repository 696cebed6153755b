export { appStore, type AppStore } from "./store";
