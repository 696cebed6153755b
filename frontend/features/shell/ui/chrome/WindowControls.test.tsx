import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { HostWindowBridge } from "../../../../core/host";
import { installFakeWebshell, type FakeWebshell } from "../../../../core/testing/fakeWebshell";
import { WindowControls } from "./WindowControls";

let shell: FakeWebshell | undefined;
afterEach(() => {
  shell?.uninstall();
  shell = undefined;
});

/** The fake runtime's window, with the maximised state the test sets. */
function hostWindow(initial: boolean | Error) {
  shell = installFakeWebshell();
  let state = initial;
  const ops = {
    minimise: vi.fn(async () => {}),
    toggleMaximise: vi.fn(async () => {}),
    quit: vi.fn(async () => {}),
    isMaximised: vi.fn(async () => {
      if (state instanceof Error) throw state;
      return state;
    }),
  };
  window.webshell!.window = ops;
  return { ops, set: (value: boolean | Error) => (state = value) };
}

const middle = () => screen.getByRole("button", { name: /^(Maximizar|Restaurar)$/ });

describe("WindowControls", () => {
  it("draws nothing in a plain browser", () => {
    const { container } = render(<WindowControls host={new HostWindowBridge()} />);
    expect(container.innerHTML).toBe("");
  });

  it("asks the host at mount and follows its window events", async () => {
    const { set } = hostWindow(true);
    render(<WindowControls host={new HostWindowBridge()} />);
    await vi.waitFor(() => expect(middle().getAttribute("aria-label")).toBe("Restaurar"));

    act(() => shell!.emit("window:unmaximise", null));
    expect(middle().getAttribute("aria-label")).toBe("Maximizar");
    act(() => shell!.emit("window:maximise", null));
    expect(middle().getAttribute("aria-label")).toBe("Restaurar");

    // A restore and a resize ask the host again.
    set(false);
    act(() => shell!.emit("window:restore", null));
    await vi.waitFor(() => expect(middle().getAttribute("aria-label")).toBe("Maximizar"));
    set(true);
    act(() => void window.dispatchEvent(new Event("resize")));
    await vi.waitFor(() => expect(middle().getAttribute("aria-label")).toBe("Restaurar"));
  });

  it("keeps the last state when the query fails, and stops listening when unmounted", async () => {
    const { ops, set } = hostWindow(new Error("no window"));
    const { unmount } = render(<WindowControls host={new HostWindowBridge()} />);
    await act(async () => {});
    expect(middle().getAttribute("aria-label")).toBe("Maximizar");
    act(() => shell!.emit("window:maximise", null));
    set(new Error("still no window"));
    act(() => void window.dispatchEvent(new Event("resize")));
    await act(async () => {});
    expect(middle().getAttribute("aria-label")).toBe("Restaurar");

    unmount();
    expect(
      ["window:maximise", "window:unmaximise", "window:restore"].map(shell!.listenerCount),
    ).toEqual([0, 0, 0]);
    const asked = ops.isMaximised.mock.calls.length;
    window.dispatchEvent(new Event("resize"));
    expect(ops.isMaximised).toHaveBeenCalledTimes(asked);
  });

  it("minimises, toggles maximise and quits through the host", () => {
    const { ops } = hostWindow(false);
    render(<WindowControls host={new HostWindowBridge()} />);
    fireEvent.click(screen.getByRole("button", { name: "Minimizar" }));
    fireEvent.click(middle());
    fireEvent.click(screen.getByRole("button", { name: "Cerrar" }));
    expect([ops.minimise, ops.toggleMaximise, ops.quit].map((op) => op.mock.calls.length)).toEqual([
      1, 1, 1,
    ]);
  });
});
