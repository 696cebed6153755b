export {
  AppError,
  ClientError,
  DomainError,
  LocalPersistenceError,
  UnexpectedError,
  hasStatus,
} from "./clientErrors";
export { mapServerError, type ServerErrorBody } from "./mapServerError";
