import { act, fireEvent, render, screen } from "@testing-library/react";
import { Provider, createStore } from "jotai";
import { afterEach, describe, expect, it, vi } from "vitest";
import { HostUpdateBridge } from "../../../../core/host";
import { deferred } from "../../../../core/testing/deferred";
import { installFakeWebshell, type FakeWebshell } from "../../../../core/testing/fakeWebshell";
import { UpdatePill } from "./UpdatePill";
import type { UpdateHost } from "../../usecases/Updater";

let shell: FakeWebshell | undefined;
afterEach(() => {
  shell?.uninstall();
  shell = undefined;
});

function renderPill(host: UpdateHost) {
  return render(
    <Provider store={createStore()}>
      <UpdatePill host={host} />
    </Provider>,
  );
}

describe("UpdatePill in a plain browser", () => {
  it("draws nothing and never asks the host", async () => {
    const host = {
      isAvailable: () => false,
      check: vi.fn(() => Promise.resolve({ version: "9.0.0", notes: "", size: 0 })),
      install: vi.fn(() => Promise.resolve()),
      restart: vi.fn(() => Promise.resolve()),
      onAvailable: vi.fn(() => () => {}),
      onProgress: vi.fn(() => () => {}),
      onReady: vi.fn(() => () => {}),
    } satisfies UpdateHost;
    const { container } = renderPill(host);
    await act(async () => {});
    expect(container.innerHTML).toBe("");
    for (const operation of Object.values(host)) {
      if (vi.isMockFunction(operation)) expect(operation).not.toHaveBeenCalled();
    }

    // The real bridge too: without the host's runtime there is nothing to draw.
    expect(renderPill(new HostUpdateBridge()).container.innerHTML).toBe("");
  });
});

describe("UpdatePill inside the desktop host", () => {
  it.each([
    ["the release notes", "Corrige la carga de archivos", "Corrige la carga de archivos"],
    [
      "a sentence naming the version without notes",
      "",
      "Hay una versión nueva de Virelant (0.2.0)",
    ],
  ])("offers a newer version, described by %s", async (_label, notes, description) => {
    shell = installFakeWebshell();
    shell.handlers.set("virelant.UpdateService.Check", () => ({
      version: "0.2.0",
      notes,
      size: 9,
    }));
    renderPill(new HostUpdateBridge());
    const offer = await screen.findByRole("button", { name: "Actualizar a 0.2.0" });
    expect(offer.getAttribute("aria-describedby")).not.toBeNull();
    expect(screen.getByRole("button", { description })).toBe(offer);
  });

  it("stays hidden while checking and when there is nothing newer", async () => {
    shell = installFakeWebshell();
    const check = deferred<unknown>();
    shell.handlers.set("virelant.UpdateService.Check", () => check.promise);
    const { container } = renderPill(new HostUpdateBridge());
    expect(shell.calls.map((call) => call.name)).toEqual(["virelant.UpdateService.Check"]);
    expect(container.innerHTML).toBe("");
    await act(async () => check.resolve(null));
    expect(container.innerHTML).toBe("");
  });

  it("walks from the offer through the download to the restart and its retry", async () => {
    shell = installFakeWebshell();
    const install = deferred<unknown>();
    shell.handlers.set("virelant.UpdateService.Check", () => ({
      version: "0.2.0",
      notes: "",
      size: 2048,
    }));
    shell.handlers.set("virelant.UpdateService.Install", () => install.promise);
    shell.handlers.set("virelant.UpdateService.Restart", () => {
      throw new Error("updater: cannot start /opt/virelant/virelant: no such file or directory");
    });
    renderPill(new HostUpdateBridge());

    fireEvent.click(await screen.findByRole("button", { name: "Actualizar a 0.2.0" }));
    const downloading = screen.getByRole("status");
    expect(downloading.getAttribute("aria-label")).toBe("Descargando versión 0.2.0: 0%");
    expect(screen.queryByRole("button")).toBeNull();

    act(() => shell!.emit("updater:progress", { written: 1536, total: 2048 }));
    expect(downloading.getAttribute("aria-label")).toBe("Descargando versión 0.2.0: 75%");
    expect(downloading.textContent).toBe("Descargando 75%");
    const fill = downloading.querySelector<HTMLElement>("[data-update-progress]");
    expect(fill?.style.width).toBe("75%");

    // The size may be unknown for a while: the figure stays where it was.
    act(() => shell!.emit("updater:progress", { written: 1900, total: 0 }));
    expect(downloading.textContent).toBe("Descargando 75%");

    await act(async () => install.resolve(null));
    const restart = screen.getByRole("button", {
      name: "Reiniciar para actualizar",
      description: "Cierra y vuelve a abrir Virelant con la versión nueva",
    });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await act(async () => fireEvent.click(restart));

    const retry = screen.getByRole("button", {
      name: "Reintentar actualización",
      description: "No se pudo abrir la versión nueva. Cierra y vuelve a abrir Virelant.",
    });
    await act(async () => fireEvent.click(retry));
    expect(shell.calls.map((call) => call.name)).toEqual([
      "virelant.UpdateService.Check",
      "virelant.UpdateService.Install",
      "virelant.UpdateService.Restart",
      "virelant.UpdateService.Install",
    ]);
    expect(screen.getByRole("button", { name: "Reiniciar para actualizar" })).toBeDefined();
  });

  it("shows the ready state when the host reports the install done by itself", async () => {
    shell = installFakeWebshell();
    shell.handlers.set("virelant.UpdateService.Check", () => ({
      version: "0.3.0",
      notes: "",
      size: 1,
    }));
    renderPill(new HostUpdateBridge());
    await screen.findByRole("button", { name: "Actualizar a 0.3.0" });
    act(() => shell!.emit("updater:ready", null));
    expect(screen.getByRole("button", { name: "Reiniciar para actualizar" })).toBeDefined();
  });
});
