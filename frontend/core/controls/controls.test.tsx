import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { FadePresence } from "./FadePresence";
import { Hint } from "./Hint";
import { ModalDialog } from "./ModalDialog";
import { StyledSelect, isPlaceholderItem, shownItem, type SelectItem } from "./StyledSelect";
import { CompactSelect } from "./CompactSelect";

const ROLES: SelectItem[] = [
  { id: "USER", name: "USER" },
  { id: "ADMIN", name: "ADMIN" },
];

afterEach(() => {
  vi.useRealTimers();
});

describe("StyledSelect", () => {
  it.each([
    ["the value when given", ROLES, ROLES[1], "Elegir", "ADMIN", false],
    ["a grey placeholder without a value", ROLES, null, "Elegir", "Elegir", true],
    ["the first item without value or placeholder", ROLES, undefined, undefined, "USER", false],
    ["a white placeholder named like an item", ROLES, null, "ADMIN", "ADMIN", false],
    ["nothing for an empty list", [], undefined, undefined, undefined, false],
  ])("shows %s", (_label, list, value, placeholder, name, grey) => {
    const shown = shownItem(list, value, placeholder);
    expect(shown?.name).toBe(name);
    expect(isPlaceholderItem(shown, list)).toBe(grey);
  });

  function openSelect() {
    fireEvent.click(screen.getByRole("button"));
    return screen.getAllByRole("option");
  }

  it("marks only the very item shown, never an equal copy or a placeholder", () => {
    const { rerender } = render(<StyledSelect list={ROLES} value={ROLES[1]} onChange={() => {}} />);
    const selected = () =>
      openSelect()
        .filter((option) => option.getAttribute("aria-selected") === "true")
        .map((option) => option.textContent);
    expect(selected()).toEqual(["ADMIN"]);
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });

    rerender(
      <StyledSelect list={ROLES} value={{ id: "ADMIN", name: "ADMIN" }} onChange={() => {}} />,
    );
    expect(selected()).toEqual([]);
  });

  it("reports the chosen item and shows only what the screen passes back", () => {
    const onChange = vi.fn();
    const placeholder: SelectItem = { id: "", name: "Seleccionar permiso" };
    render(<StyledSelect list={ROLES} value={placeholder} onChange={onChange} />);
    fireEvent.click(openSelect()[1] as HTMLElement);
    expect(onChange).toHaveBeenCalledWith(ROLES[1]);
    expect(screen.getByRole("button").textContent).toBe("Seleccionar permiso");
    expect(screen.getByText("Seleccionar permiso").className).toContain("text-zinc-400");
  });

  it("shows an empty button and an empty panel for an empty list", () => {
    render(<StyledSelect list={[]} onChange={() => {}} />);
    expect(screen.getByRole("button").textContent).toBe("");
    fireEvent.click(screen.getByRole("button"));
    expect(screen.queryAllByRole("option")).toHaveLength(0);
  });
});

describe("CompactSelect", () => {
  it("remembers the last choice when the screen passes no value", () => {
    const onChange = vi.fn();
    render(<CompactSelect list={ROLES} onChange={onChange} />);
    const button = screen.getByRole("button");
    expect(button.textContent).toBe("USER");
    fireEvent.click(button);
    fireEvent.click(screen.getAllByRole("option")[1] as HTMLElement);
    expect(onChange).toHaveBeenCalledWith(ROLES[1]);
    expect(screen.getByRole("button").textContent).toBe("ADMIN");
  });
});

describe("FadePresence", () => {
  function Toggle({ initial }: { initial: boolean }) {
    const [active, setActive] = useState(initial);
    return (
      <>
        <button onClick={() => setActive((a) => !a)}>toggle</button>
        <FadePresence isActive={active} duration={300}>
          <span>contenido</span>
        </FadePresence>
      </>
    );
  }
  const content = () => screen.queryByText("contenido");
  const opacity = () => (content()?.parentElement as HTMLElement).style.opacity;

  it("mounts at once, fades in after 10 ms, and unmounts when the fade-out ends", () => {
    vi.useFakeTimers();
    render(<Toggle initial={false} />);
    expect(content()).toBeNull();

    fireEvent.click(screen.getByText("toggle"));
    expect(opacity()).toBe("0");
    act(() => vi.advanceTimersByTime(10));
    expect(opacity()).toBe("1");

    fireEvent.click(screen.getByText("toggle"));
    expect(opacity()).toBe("0");
    act(() => vi.advanceTimersByTime(299));
    expect(content()).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(content()).toBeNull();
  });

  it("ends mounted and visible when toggled off and on within 10 ms", () => {
    vi.useFakeTimers();
    render(<Toggle initial={false} />);
    fireEvent.click(screen.getByText("toggle"));
    act(() => vi.advanceTimersByTime(5));
    fireEvent.click(screen.getByText("toggle"));
    fireEvent.click(screen.getByText("toggle"));
    act(() => vi.advanceTimersByTime(1000));
    expect(content()).not.toBeNull();
    expect(opacity()).toBe("1");
  });
});

describe("ModalDialog", () => {
  it.each([
    ["with onClose", true, true, { escape: 1, backdrop: 1 }],
    ["that keeps backdrop clicks", true, false, { escape: 1, backdrop: 0 }],
    ["without onClose", false, true, { escape: 0, backdrop: 0 }],
  ])("a dialog %s", (_label, withClose, closeOnBackdrop, expected) => {
    const onClose = vi.fn();
    render(
      <ModalDialog
        isActive
        onClose={withClose ? onClose : undefined}
        closeOnBackdrop={closeOnBackdrop}
      >
        <button>dentro</button>
      </ModalDialog>,
    );
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(expected.escape);
    onClose.mockClear();
    fireEvent.click(screen.getByText("dentro"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId("modal-backdrop"));
    expect(onClose).toHaveBeenCalledTimes(expected.backdrop);
  });

  it("stops listening for Escape once inactive", () => {
    const onClose = vi.fn();
    const { rerender } = render(<ModalDialog isActive onClose={onClose} />);
    rerender(<ModalDialog isActive={false} onClose={onClose} />);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
  });

  it("gives focus back to the opener when its content focuses a field of its own", () => {
    function Page({ open }: { open: boolean }) {
      return (
        <>
          <button>fuera</button>
          <ModalDialog isActive={open}>
            <input aria-label="campo" autoFocus />
          </ModalDialog>
        </>
      );
    }
    const { rerender } = render(<Page open={false} />);
    screen.getByText("fuera").focus();
    rerender(<Page open />);
    expect(document.activeElement).toBe(screen.getByLabelText("campo"));
    rerender(<Page open={false} />);
    expect(document.activeElement).toBe(screen.getByText("fuera"));
  });

  it("keeps Tab inside while open and gives focus back when it closes", () => {
    function Page({ open }: { open: boolean }) {
      return (
        <>
          <button>fuera</button>
          <ModalDialog isActive={open}>
            <button>primero</button>
            <button>último</button>
          </ModalDialog>
        </>
      );
    }
    const { rerender } = render(<Page open={false} />);
    screen.getByText("fuera").focus();
    rerender(<Page open />);
    expect(document.activeElement).toBe(screen.getByText("primero"));
    screen.getByText("último").focus();
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Tab" });
    expect(document.activeElement).toBe(screen.getByText("primero"));
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(screen.getByText("último"));
    rerender(<Page open={false} />);
    expect(document.activeElement).toBe(screen.getByText("fuera"));
  });
});

describe("Hint", () => {
  it.each(["bubble", "pill"] as const)(
    "describes its control and shows while the wrapper is hovered or focused (%s)",
    (look) => {
      render(
        <Hint text="Guarda primero" look={look}>
          {(describedBy) => (
            <button type="button" aria-describedby={describedBy} disabled={look === "pill"}>
              Generar
            </button>
          )}
        </Hint>,
      );
      // A disabled control's reason reaches screen readers all the same.
      expect(screen.getByRole("button", { description: "Guarda primero" })).toBeTruthy();
      const wrapper = screen.getByRole("button").parentElement!;
      const shown = () =>
        look === "bubble"
          ? screen.getByRole("tooltip").classList.contains("opacity-100")
          : screen.queryByText("Guarda primero", { selector: "[data-hint-pill] *" }) !== null;
      expect(shown()).toBe(false);
      fireEvent.pointerEnter(wrapper);
      expect(shown()).toBe(true);
      fireEvent.pointerLeave(wrapper);
      if (look === "bubble") {
        expect(shown()).toBe(false);
        fireEvent.focus(screen.getByRole("button"));
        expect(shown()).toBe(true);
      }
    },
  );
});
