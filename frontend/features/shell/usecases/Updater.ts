import type { PrimitiveAtom } from "jotai";
import type { HostUpdateBridge } from "../../../core/host";
import type { AppStore } from "../../../core/state";
import { updateStateAtom } from "../state/updateAtoms";
import { updateFailureText } from "../domain/updateFailure";
import {
  accepts,
  nextUpdateState,
  type UpdateEvent,
  type UpdateState,
} from "../domain/updateState";

export type UpdateHost = Pick<
  HostUpdateBridge,
  "isAvailable" | "check" | "install" | "restart" | "onAvailable" | "onProgress" | "onReady"
>;

/** Logs a failure with the host's own detail; the user sees a Spanish sentence instead. */
type Warn = (message: string, error: unknown) => void;

/**
 * Drives self-update: asks the host, listens to its updater and moves the update state
 * through `nextUpdateState`. Outside the host every operation does nothing, so a plain
 * browser never calls the host.
 */
export class Updater {
  constructor(
    private readonly host: UpdateHost,
    private readonly store: AppStore,
    private readonly cell: PrimitiveAtom<UpdateState> = updateStateAtom,
    private readonly warn: Warn = (message, error) => console.warn(message, error),
  ) {}

  /**
   * Starts a check and follows the host's updater until the returned function is called.
   * The listeners are in place before the check is sent, so an announcement that arrives
   * while the check is under way is not missed.
   */
  start(): () => void {
    if (!this.host.isAvailable()) {
      return () => {};
    }
    this.apply({ type: "mounted" });
    const stops = [
      this.host.onAvailable((info) => this.apply({ type: "announced", info })),
      this.host.onProgress(({ written, total }) =>
        this.apply({ type: "progressed", written, total }),
      ),
      this.host.onReady(() => this.apply({ type: "readied" })),
    ];
    this.host.check().then(
      (info) => this.apply({ type: "checkAnswered", info }),
      (error: unknown) => {
        this.warn("[actualizacion] no se pudo buscar una version nueva", error);
        this.apply({ type: "checkFailed" });
      },
    );
    return () => {
      for (const stop of stops) stop();
    };
  }

  /** Downloads and installs the release on offer; a second click while it runs is ignored. */
  async install(): Promise<void> {
    if (!this.host.isAvailable() || !accepts(this.store.get(this.cell).status, "installStarted")) {
      return;
    }
    this.apply({ type: "installStarted" });
    try {
      await this.host.install();
    } catch (error) {
      this.warn("[actualizacion] fallo la descarga", error);
      this.apply({
        type: "installFailed",
        message: updateFailureText(error, "install"),
      });
      return;
    }
    this.apply({ type: "installSucceeded" });
  }

  /** Restarts into the installed release; when it works, this page goes away with it. */
  async restart(): Promise<void> {
    if (!this.host.isAvailable()) {
      return;
    }
    try {
      await this.host.restart();
    } catch (error) {
      this.warn("[actualizacion] no se pudo reiniciar", error);
      this.apply({
        type: "restartFailed",
        message: updateFailureText(error, "restart"),
      });
    }
  }

  private apply(event: UpdateEvent): void {
    this.store.set(this.cell, (state) => nextUpdateState(state, event));
  }
}
