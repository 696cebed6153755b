import { isHostAvailable, onHostEvent, type WebshellWindowOps } from "./runtime";

/** Window events the host raises; their data carries nothing. */
export const WINDOW_EVENTS = {
  maximise: "window:maximise",
  unmaximise: "window:unmaximise",
  restore: "window:restore",
} as const;

/**
 * The host's frameless window, for the title bar's own controls. Outside the host there is
 * no window to control: the operations reject and the events never fire.
 */
export class HostWindowBridge {
  isAvailable(): boolean {
    return isHostAvailable();
  }

  minimise(): Promise<void> {
    return this.op((ops) => ops.minimise());
  }

  toggleMaximise(): Promise<void> {
    return this.op((ops) => ops.toggleMaximise());
  }

  async isMaximised(): Promise<boolean> {
    const shell = window.webshell;
    if (shell === undefined) {
      throw new Error("host: the window binding is not available");
    }
    return (await shell.window.isMaximised()) === true;
  }

  /** Ends the application, not only the window. */
  quit(): Promise<void> {
    return this.op((ops) => ops.quit());
  }

  on(event: (typeof WINDOW_EVENTS)[keyof typeof WINDOW_EVENTS], callback: () => void): () => void {
    return onHostEvent(event, () => callback());
  }

  private async op(run: (ops: WebshellWindowOps) => Promise<unknown>): Promise<void> {
    const shell = window.webshell;
    if (shell === undefined) {
      throw new Error("host: the window binding is not available");
    }
    await run(shell.window);
  }
}
