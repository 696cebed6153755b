import { vi } from "vitest";
import type { Logger } from "../../../core/logging";
import { recordingNotices } from "../../../core/testing/recordingNotices";

export { recordingNotices };
export type { ShownNotice } from "../../../core/testing/recordingNotices";

/** A logger whose lines tests can read back; nothing reaches the console. */
export function recordingLogger() {
  const logger = {
    log: vi.fn<Logger["log"]>(),
    info: vi.fn<Logger["info"]>(),
    warn: vi.fn<Logger["warn"]>(),
    error: vi.fn<Logger["error"]>(),
  };
  /** Every line as [level, first argument, ...rest]. */
  const lines = () =>
    (["log", "info", "warn", "error"] as const).flatMap((level) =>
      logger[level].mock.calls.map((args) => [level, ...args] as unknown[]),
    );
  return { logger, lines };
}

export { deferred } from "../../../core/testing/deferred";
