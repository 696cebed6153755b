export { JobStatus, isFinalStatus } from "./jobStatus";
