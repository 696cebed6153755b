export { listLoader, type ListLoader, type ListLoaderOptions } from "./listLoader";
export { LoadStatus } from "./loadStatus";
export { singleFlight, type SingleFlight } from "./singleFlight";
