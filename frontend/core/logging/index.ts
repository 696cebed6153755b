export { consoleLogger, type Logger } from "./logger";
