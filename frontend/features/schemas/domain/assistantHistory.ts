import type { AiReply } from "./schemaModel";

/** The conversation with a user message appended; it waits for the assistant's answer. */
export function withUserReply(history: readonly AiReply[], text: string, now: number): AiReply[] {
  return [...history, { userReply: text, timestamp: now }];
}

/**
 * The conversation once a finished explanation is recorded, or null when it is already
 * there. The answer completes the entry that asked for it; after an answered entry it
 * starts a new one, so a second answer to the same question is kept as its own bubble.
 */
export function withSystemReply(
  history: readonly AiReply[],
  stream: string,
  now: number,
): AiReply[] | null {
  const last = history.at(-1);
  if (last === undefined) {
    return [{ systemReply: stream, timestamp: now }];
  }
  if (last.systemReply === stream) {
    return null;
  }
  if (last.systemReply !== undefined) {
    return [...history, { systemReply: stream, timestamp: now }];
  }
  return [...history.slice(0, -1), { ...last, systemReply: stream }];
}

export const FIX_REQUEST_INTRO = "Corrige estos problemas del esquema y conserva todo lo demás:";

/**
 * What the assistant is asked when a proposal came back with problems: the structural
 * errors first, then the removed formulas, one per line. Null when there is nothing to fix.
 */
export function fixRequestText(
  errors: readonly string[],
  warnings: readonly string[],
): string | null {
  const problems = [...errors, ...warnings];
  if (problems.length === 0) {
    return null;
  }
  return `${FIX_REQUEST_INTRO}\n${problems.map((problem) => `- ${problem}`).join("\n")}`;
}
