import { act, renderHook } from "@testing-library/react";
import { createStore, Provider } from "jotai";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { canvasEdgesAtom, canvasNodesAtom, currentSchemaIdAtom } from "../../state/designerAtoms";
import { relationEdge, tableNode } from "../../testing/canvas";
import { useAutosave } from "./useAutosave";

function setup(save = vi.fn(() => Promise.resolve())) {
  const store = createStore();
  store.set(currentSchemaIdAtom, 1);
  store.set(canvasNodesAtom, [tableNode("a", "clientes")]);
  const wrapper = ({ children }: { children: ReactNode }) => (
    <Provider store={store}>{children}</Provider>
  );
  const view = renderHook(() => useAutosave(save), { wrapper });
  const change = (fn: () => void) => act(fn);
  const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
  return { store, save, view, change, wait };
}

describe("useAutosave", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("saves once, 2 seconds after the last change of nodes or edges", async () => {
    const { store, save, change, wait } = setup();
    await wait(5000);
    expect(save).not.toHaveBeenCalled();

    change(() => store.set(canvasNodesAtom, [tableNode("a", "clientes"), tableNode("b", "x")]));
    await wait(1500);
    change(() => store.set(canvasEdgesAtom, [relationEdge("a", "b")]));
    await wait(1999);
    expect(save).not.toHaveBeenCalled();
    await wait(1);
    expect(save).toHaveBeenCalledTimes(1);
    await wait(5000);
    expect(save).toHaveBeenCalledTimes(1);
  });

  it("does not save for opening another schema, and drops a save due for the one left", async () => {
    const { store, save, change, wait } = setup();
    change(() => store.set(canvasNodesAtom, []));
    await wait(1000);
    change(() => {
      store.set(canvasNodesAtom, [tableNode("z", "otra")]);
      store.set(canvasEdgesAtom, []);
      store.set(currentSchemaIdAtom, 2);
    });
    await wait(5000);
    expect(save).not.toHaveBeenCalled();

    change(() => store.set(canvasNodesAtom, []));
    await wait(2000);
    expect(save).toHaveBeenCalledTimes(1);
  });

  it("drops a pending save when the editor closes", async () => {
    const { store, save, view, change, wait } = setup();
    change(() => store.set(canvasNodesAtom, []));
    await wait(1000);
    view.unmount();
    await wait(5000);
    expect(save).not.toHaveBeenCalled();
  });

  it("logs a failed save", async () => {
    const failure = new Error("disco lleno");
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { store, change, wait } = setup(vi.fn(() => Promise.reject(failure)));
    change(() => store.set(canvasNodesAtom, []));
    await wait(2000);
    expect(logged).toHaveBeenCalledWith("[schema] no se pudo guardar automaticamente", failure);
  });
});
