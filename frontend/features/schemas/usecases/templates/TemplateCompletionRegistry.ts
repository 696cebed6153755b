import type { ExcelTemplateRecord } from "../../domain/schemaModel";

type Outcome = { ok: true; record: ExcelTemplateRecord } | { ok: false; error: unknown };

interface Waiter {
  resolve(record: ExcelTemplateRecord): void;
  reject(error: unknown): void;
}

/**
 * Where the outcome of a template job meets whoever waits for it. The outcome may come from
 * the screen's own polling, the live event or the sign-in resume, and may come before or
 * after someone starts waiting, so outcomes are kept: a late `wait` still gets it. Entries
 * are never dropped; a template id is requested once per click, so they stay few.
 */
export class TemplateCompletionRegistry {
  private readonly waiters = new Map<string, Waiter[]>();
  private readonly settled = new Map<string, Outcome>();

  /** Settles with the template's record, or rejects with its failure. */
  wait(id: string): Promise<ExcelTemplateRecord> {
    const outcome = this.settled.get(id);
    if (outcome !== undefined) {
      return outcome.ok ? Promise.resolve(outcome.record) : Promise.reject(outcome.error);
    }
    return new Promise((resolve, reject) => {
      const list = this.waiters.get(id) ?? [];
      list.push({ resolve, reject });
      this.waiters.set(id, list);
    });
  }

  /** Someone waits for this template: its result is theirs to announce. */
  isTracked(id: string): boolean {
    return (this.waiters.get(id)?.length ?? 0) > 0;
  }

  isSettled(id: string): boolean {
    return this.settled.has(id);
  }

  resolve(id: string, record: ExcelTemplateRecord): void {
    this.settle(id, { ok: true, record });
  }

  reject(id: string, error: unknown): void {
    this.settle(id, { ok: false, error });
  }

  private settle(id: string, outcome: Outcome): void {
    this.settled.set(id, outcome);
    const list = this.waiters.get(id) ?? [];
    this.waiters.delete(id);
    for (const waiter of list) {
      if (outcome.ok) {
        waiter.resolve(outcome.record);
      } else {
        waiter.reject(outcome.error);
      }
    }
  }
}
