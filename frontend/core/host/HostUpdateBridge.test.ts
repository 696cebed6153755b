import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeWebshell, type FakeWebshell } from "../testing/fakeWebshell";
import { HostUpdateBridge, type UpdateInfo, type UpdateProgress } from "./HostUpdateBridge";

describe("HostUpdateBridge outside the desktop host", () => {
  it("is unavailable, its calls reject and its events never fire", async () => {
    const bridge = new HostUpdateBridge();
    expect(bridge.isAvailable()).toBe(false);
    await expect(bridge.check()).rejects.toThrow(/UpdateService\.Check/);
    await expect(bridge.install()).rejects.toThrow(/UpdateService\.Install/);
    expect(() => bridge.onAvailable(() => {})()).not.toThrow();
  });
});

describe("HostUpdateBridge inside the desktop host", () => {
  let shell: FakeWebshell;
  beforeEach(() => {
    shell = installFakeWebshell();
  });
  afterEach(() => {
    shell.uninstall();
  });

  it("calls the update service's operations by full name, without arguments", async () => {
    shell.handlers.set("virelant.UpdateService.Version", () => "0.1.0");
    shell.handlers.set("virelant.UpdateService.Install", () => null);
    shell.handlers.set("virelant.UpdateService.Restart", () => null);
    const bridge = new HostUpdateBridge();
    expect(bridge.isAvailable()).toBe(true);
    await expect(bridge.version()).resolves.toBe("0.1.0");
    await expect(bridge.install()).resolves.toBeUndefined();
    await expect(bridge.restart()).resolves.toBeUndefined();
    expect(shell.calls).toEqual([
      { name: "virelant.UpdateService.Version", args: [] },
      { name: "virelant.UpdateService.Install", args: [] },
      { name: "virelant.UpdateService.Restart", args: [] },
    ]);
  });

  it.each<[string, unknown, UpdateInfo | null]>([
    [
      "a release",
      { version: "0.2.0", notes: "Mejoras", size: 5120 },
      { version: "0.2.0", notes: "Mejoras", size: 5120 },
    ],
    [
      "a release without notes or size",
      { version: "0.2.0" },
      { version: "0.2.0", notes: "", size: 0 },
    ],
    ["nothing (current, or updates off)", null, null],
    ["an answer without a version", { version: "", notes: "x" }, null],
  ])("check with %s", async (_label, answer, expected) => {
    shell.handlers.set("virelant.UpdateService.Check", () => answer);
    await expect(new HostUpdateBridge().check()).resolves.toEqual(expected);
    expect(shell.calls).toEqual([{ name: "virelant.UpdateService.Check", args: [] }]);
  });

  it("rejects a failed install with the host's own message", async () => {
    shell.handlers.set("virelant.UpdateService.Install", () => {
      throw new Error("el actualizador no esta activo en este build");
    });
    await expect(new HostUpdateBridge().install()).rejects.toThrow(
      "el actualizador no esta activo en este build",
    );
  });

  it("maps the updater's announcements, ignoring those without a version", () => {
    const seen: UpdateInfo[] = [];
    const stop = new HostUpdateBridge().onAvailable((info) => seen.push(info));
    shell.emit("updater:available", { version: "0.3.0", notes: "Notas", artifact: { size: 77 } });
    shell.emit("updater:available", { version: "0.3.1" });
    shell.emit("updater:available", { notes: "sin version", artifact: { size: 1 } });
    shell.emit("updater:available", { version: "" });
    shell.emit("updater:available", null);
    stop();
    shell.emit("updater:available", { version: "9.9.9" });
    expect(seen).toEqual([
      { version: "0.3.0", notes: "Notas", size: 77 },
      { version: "0.3.1", notes: "", size: 0 },
    ]);
    expect(shell.listenerCount("updater:available")).toBe(0);
  });

  it("maps progress, ready and error events", () => {
    const bridge = new HostUpdateBridge();
    const progress: UpdateProgress[] = [];
    const errors: string[] = [];
    let ready = 0;
    bridge.onProgress((p) => progress.push(p));
    bridge.onReady(() => (ready += 1));
    bridge.onError((message) => errors.push(message));

    shell.emit("updater:progress", { written: 1536, total: 2048 });
    shell.emit("updater:progress", { written: 10 });
    shell.emit("updater:progress", {});
    shell.emit("updater:progress", null);
    shell.emit("updater:ready", null);
    shell.emit("updater:error", { message: "updater: signature mismatch" });
    shell.emit("updater:error", {});

    expect(progress).toEqual([
      { written: 1536, total: 2048 },
      { written: 10, total: 0 },
      { written: 0, total: 0 },
    ]);
    expect(ready).toBe(1);
    expect(errors).toEqual(["updater: signature mismatch", "No se pudo actualizar"]);
  });
});
