import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useRef, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { SideSheet } from "./SideSheet";

function preferReducedMotion(reduce: boolean) {
  vi.stubGlobal(
    "matchMedia",
    (query: string) =>
      ({
        matches: reduce && query.includes("reduce"),
        media: query,
        addEventListener: () => {},
        removeEventListener: () => {},
      }) as unknown as MediaQueryList,
  );
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

/** A page with an opener and a sheet holding two buttons, one of which hands focus away. */
function Page() {
  const [open, setOpen] = useState(false);
  const opener = useRef<HTMLButtonElement>(null);
  return (
    <>
      <button ref={opener} onClick={() => setOpen(true)}>
        Abrir
      </button>
      <input aria-label="campo" />
      <SideSheet
        isOpen={open}
        onClose={() => setOpen(false)}
        title="Panel"
        description="Lo que hay dentro."
        returnFocusTo={opener}
      >
        {(sheet) => (
          <>
            <button>Primero</button>
            <button disabled>Apagado</button>
            <button
              onClick={() => {
                sheet.skipFocusReturn();
                sheet.close();
                screen.getByLabelText("campo").focus();
              }}
            >
              Último
            </button>
          </>
        )}
      </SideSheet>
    </>
  );
}

const dialog = () => screen.queryByRole("dialog", { name: "Panel" });

async function openSheet() {
  render(<Page />);
  const opener = screen.getByText("Abrir");
  opener.focus();
  fireEvent.click(opener);
  // Visible two frames later, when the panel takes focus.
  await waitFor(() => expect(document.activeElement).toBe(dialog()));
  return opener;
}

const press = (key: string, shiftKey = false) =>
  fireEvent.keyDown(document.activeElement ?? document.body, { key, shiftKey });

describe("SideSheet", () => {
  it("is a dialog named and described by its header, with a close button", async () => {
    await openSheet();
    expect(dialog()?.getAttribute("aria-modal")).toBe("true");
    expect(dialog()?.getAttribute("aria-describedby")).toBeTruthy();
    expect(
      document.getElementById(dialog()?.getAttribute("aria-describedby") ?? "")?.textContent,
    ).toBe("Lo que hay dentro.");
    fireEvent.click(screen.getByRole("button", { name: "Cerrar" }));
    await waitFor(() => expect(dialog()).toBeNull());
  });

  it("closes on Escape without letting the key reach the rest of the page", async () => {
    const pageKeys = vi.fn();
    window.addEventListener("keydown", pageKeys);
    try {
      await openSheet();
      press("Escape");
      expect(pageKeys).not.toHaveBeenCalled();
      await waitFor(() => expect(dialog()).toBeNull());
    } finally {
      window.removeEventListener("keydown", pageKeys);
    }
  });

  it("still closes on Escape when the focused control was removed and focus fell to the page", async () => {
    await openSheet();
    screen.getByText("Primero").focus();
    (document.activeElement as HTMLElement).blur();
    expect(document.activeElement).toBe(document.body);
    press("Escape");
    await waitFor(() => expect(dialog()).toBeNull());
  });

  it("keeps Tab and Shift+Tab among the panel's enabled controls", async () => {
    await openSheet();
    const first = screen.getByText("Primero");
    const close = screen.getByRole("button", { name: "Cerrar" });
    const last = screen.getByText("Último");

    press("Tab");
    expect(document.activeElement).toBe(close);
    last.focus();
    press("Tab");
    expect(document.activeElement).toBe(close);
    press("Tab", true);
    expect(document.activeElement).toBe(last);

    dialog()?.focus();
    press("Tab", true);
    expect(document.activeElement).toBe(last);
    first.focus();
    press("Tab");
    // Between the ends the browser moves focus itself; the sheet leaves the key alone.
    expect(document.activeElement).toBe(first);
  });

  it("gives focus back to the opener, unless the content handed it elsewhere", async () => {
    const opener = await openSheet();
    press("Escape");
    await waitFor(() => expect(document.activeElement).toBe(opener));

    fireEvent.click(opener);
    await waitFor(() => expect(document.activeElement).toBe(dialog()));
    fireEvent.click(screen.getByText("Último"));
    await waitFor(() => expect(dialog()).toBeNull());
    expect(document.activeElement).toBe(screen.getByLabelText("campo"));
  });

  it.each([
    ["slides out for 200 ms", false, 200],
    ["goes at once when the user wants less motion", true, 0],
  ])("%s", async (_label, reduce, removalMs) => {
    preferReducedMotion(reduce);
    await openSheet();
    const panel = dialog() as HTMLElement;
    if (reduce) {
      expect(panel.style.transition).toBe("none");
    } else {
      expect(panel.style.transition).toContain("320ms cubic-bezier(0.22, 1, 0.36, 1)");
    }

    vi.useFakeTimers();
    press("Escape");
    if (removalMs > 0) {
      expect(dialog()).not.toBeNull();
      act(() => vi.advanceTimersByTime(removalMs - 1));
      expect(dialog()).not.toBeNull();
      act(() => vi.advanceTimersByTime(1));
    }
    expect(dialog()).toBeNull();
  });

  it.each([
    ["is opening until the body's fade ends, closed while it slides out", false, "closed"],
    ["is open at once when the user wants less motion, and gone at once", true, undefined],
  ])("%s", async (_label, reduce, afterEscape) => {
    preferReducedMotion(reduce);
    await openSheet();
    const state = () => dialog()?.parentElement?.getAttribute("data-state");
    if (!reduce) {
      expect(state()).toBe("opening");
      const body = screen.getByText("Primero").parentElement as HTMLElement;
      // The panel's own slide ending first does not count: the body is still fading in.
      fireEvent.transitionEnd(dialog() as HTMLElement, { propertyName: "opacity" });
      fireEvent.transitionEnd(body, { propertyName: "transform" });
      expect(state()).toBe("opening");
      fireEvent.transitionEnd(body, { propertyName: "opacity" });
    }
    expect(state()).toBe("open");
    press("Escape");
    expect(state()).toBe(afterEscape);
  });
});
