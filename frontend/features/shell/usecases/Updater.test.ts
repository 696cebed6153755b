import { createStore } from "jotai";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { HostUpdateBridge } from "../../../core/host";
import { deferred } from "../../../core/testing/deferred";
import { installFakeWebshell, type FakeWebshell } from "../../../core/testing/fakeWebshell";
import { updateStateAtom } from "../state/updateAtoms";
import { Updater, type UpdateHost } from "./Updater";

/** Lets every pending promise reaction run, the check's answer included. */
const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

const CHECK = "virelant.UpdateService.Check";
const INSTALL = "virelant.UpdateService.Install";
const RESTART = "virelant.UpdateService.Restart";

describe("Updater over the host", () => {
  let shell: FakeWebshell;
  let store: ReturnType<typeof createStore>;
  let warn: ReturnType<typeof vi.fn<(message: string, error: unknown) => void>>;
  let updater: Updater;
  const state = () => store.get(updateStateAtom);
  const callsTo = (name: string) => shell.calls.filter((call) => call.name === name).length;

  beforeEach(() => {
    shell = installFakeWebshell();
    store = createStore();
    warn = vi.fn<(message: string, error: unknown) => void>();
    updater = new Updater(new HostUpdateBridge(), store, updateStateAtom, warn);
  });
  afterEach(() => {
    shell.uninstall();
  });

  it("keeps an announced release when the check answers later with nothing", async () => {
    const check = deferred<unknown>();
    shell.handlers.set(CHECK, () => check.promise);
    updater.start();
    expect(state().status).toBe("CHECKING");

    shell.emit("updater:available", { version: "0.4.0", notes: "", artifact: { size: 10 } });
    check.resolve(null);
    await settled();
    expect(callsTo(CHECK)).toBe(1);

    expect(state()).toMatchObject({
      status: "AVAILABLE",
      info: { version: "0.4.0", notes: "", size: 10 },
    });
  });

  it("hides after a failed check and says why in the console", async () => {
    const failure = new Error("updater: feed unreachable");
    shell.handlers.set(CHECK, () => {
      throw failure;
    });
    updater.start();
    await vi.waitFor(() =>
      expect(warn).toHaveBeenCalledWith(
        "[actualizacion] no se pudo buscar una version nueva",
        failure,
      ),
    );
    expect(state().status).toBe("IDLE");
  });

  it("installs once however often it is clicked, follows progress and ends ready", async () => {
    const install = deferred<unknown>();
    shell.handlers.set(CHECK, () => ({ version: "0.2.0", notes: "", size: 2048 }));
    shell.handlers.set(INSTALL, () => install.promise);
    updater.start();
    await vi.waitFor(() => expect(state().status).toBe("AVAILABLE"));

    const first = updater.install();
    const second = updater.install();
    shell.emit("updater:progress", { written: 1536, total: 2048 });
    expect(state()).toMatchObject({ status: "DOWNLOADING", progress: 75 });
    // A periodic announcement of the same release must not take the download display away.
    shell.emit("updater:available", { version: "0.2.0" });
    expect(state().status).toBe("DOWNLOADING");

    install.resolve(null);
    await Promise.all([first, second]);
    expect(callsTo(INSTALL)).toBe(1);
    expect(state()).toMatchObject({ status: "READY", progress: 100, error: null });
  });

  it("turns a failed install or restart into a retry that installs again", async () => {
    shell.handlers.set(CHECK, () => ({ version: "0.2.0", notes: "", size: 1 }));
    shell.handlers.set(INSTALL, () => {
      throw new Error("updater: the signature of version 0.2.0 does not verify");
    });
    updater.start();
    await vi.waitFor(() => expect(state().status).toBe("AVAILABLE"));

    await updater.install();
    // The user reads what happened in Spanish; the log keeps the host's own words.
    expect(state()).toMatchObject({
      status: "FAILED",
      error:
        "El archivo descargado no pasó la verificación de seguridad y no se instaló. Inténtalo más tarde.",
    });
    expect(warn).toHaveBeenCalledWith(
      "[actualizacion] fallo la descarga",
      new Error("updater: the signature of version 0.2.0 does not verify"),
    );

    shell.handlers.set(INSTALL, () => null);
    await updater.install();
    expect(state().status).toBe("READY");

    shell.handlers.set(RESTART, () => {
      throw new Error("updater: no update has been installed");
    });
    await updater.restart();
    expect(state()).toMatchObject({
      status: "FAILED",
      error: "Todavía no se instaló ninguna actualización. Vuelve a descargarla.",
    });
    expect(warn).toHaveBeenCalledWith("[actualizacion] no se pudo reiniciar", expect.any(Error));

    await updater.install();
    expect(callsTo(INSTALL)).toBe(3);
    expect(state().status).toBe("READY");
  });

  it("stops listening to the host's updater when stopped", async () => {
    shell.handlers.set(CHECK, () => null);
    const stop = updater.start();
    await vi.waitFor(() => expect(state().status).toBe("IDLE"));
    stop();
    shell.emit("updater:ready", null);
    expect(state().status).toBe("IDLE");
    expect(
      ["updater:available", "updater:progress", "updater:ready"].map(shell.listenerCount),
    ).toEqual([0, 0, 0]);
  });
});

describe("Updater failures without an error object", () => {
  it.each([
    ["install", "No se pudo descargar la actualización. Inténtalo de nuevo."],
    ["restart", "No se pudo abrir la versión nueva. Cierra y vuelve a abrir Virelant."],
  ] as const)("%s falls back to a fixed reason", async (action, reason) => {
    const store = createStore();
    store.set(updateStateAtom, {
      status: action === "install" ? "AVAILABLE" : "READY",
      info: { version: "0.2.0", notes: "", size: 0 },
      progress: 0,
      error: null,
    });
    const host: UpdateHost = {
      isAvailable: () => true,
      check: () => Promise.resolve(null),
      install: () => Promise.reject(undefined),
      restart: () => Promise.reject(undefined),
      onAvailable: () => () => {},
      onProgress: () => () => {},
      onReady: () => () => {},
    };
    await new Updater(host, store, updateStateAtom, () => {})[action]();
    expect(store.get(updateStateAtom)).toMatchObject({ status: "FAILED", error: reason });
  });
});
