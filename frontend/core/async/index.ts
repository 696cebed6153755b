export { listLoader, type ListLoaderOptions } from "./listLoader";
export { singleFlight, type SingleFlight } from "./singleFlight";
