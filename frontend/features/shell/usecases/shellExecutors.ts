import type { SharedCollaborators } from "../../../core/registry";
import type { WindowHost } from "../ui/chrome/WindowControls";
import type { UpdateHost } from "./Updater";

/** The shell's part of the executor registry: the host's window and updater. */
export interface ShellExecutors {
  /** Drawn as the title bar's window buttons; absent outside the desktop host. */
  windowHost: WindowHost;
  /** Followed by the title bar's update pill; absent outside the desktop host. */
  updateHost: UpdateHost;
}

export function createShellExecutors({ host }: Pick<SharedCollaborators, "host">): ShellExecutors {
  return { windowHost: host.window, updateHost: host.update };
}
