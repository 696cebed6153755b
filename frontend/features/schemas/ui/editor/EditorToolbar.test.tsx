import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { createStore, Provider } from "jotai";
import { describe, expect, it } from "vitest";
import { activeToolAtom, assistantOpenAtom, edgeLineStyleAtom } from "../../state/designerAtoms";
import { EditorToolbar } from "./EditorToolbar";

function renderToolbar() {
  const store = createStore();
  render(
    <Provider store={store}>
      <EditorToolbar />
    </Provider>,
  );
  const button = (name: string) => screen.getByRole("button", { name });
  const pressed = () =>
    screen
      .getAllByRole("button", { pressed: true })
      .map((b) => b.getAttribute("aria-label") ?? b.textContent);
  return { store, button, pressed };
}

describe("EditorToolbar", () => {
  it("switches tools, returns from an active 'Agregar hoja' and toggles the assistant", () => {
    const { store, button, pressed } = renderToolbar();
    expect(pressed()).toEqual(["Seleccionar"]);
    fireEvent.click(button("Agregar hoja"));
    expect(store.get(activeToolAtom)).toBe("table");
    fireEvent.click(button("Agregar hoja"));
    expect(store.get(activeToolAtom)).toBe("select");

    fireEvent.click(button("IA"));
    expect(store.get(assistantOpenAtom)).toBe(true);
    expect(pressed()).toEqual(["IA", "Seleccionar"]);
    fireEvent.click(button("IA"));
    expect(store.get(assistantOpenAtom)).toBe(false);
  });

  it("opens the line picker with 'Conectar', toggles it while connecting, and applies a choice", () => {
    const { store, button } = renderToolbar();
    const picker = () => screen.queryByRole("group", { name: "Trazo" });

    fireEvent.click(button("Conectar"));
    expect(store.get(activeToolAtom)).toBe("connect");
    expect(picker()).not.toBeNull();
    fireEvent.click(button("Conectar"));
    expect(picker()).toBeNull();
    expect(store.get(activeToolAtom)).toBe("connect");
    fireEvent.click(button("Conectar"));

    fireEvent.click(screen.getByRole("button", { name: "Punteada" }));
    expect(store.get(edgeLineStyleAtom)).toBe("dotted");
    expect(picker()).toBeNull();
    expect(store.get(activeToolAtom)).toBe("connect");

    fireEvent.click(button("Conectar"));
    expect(screen.getByRole("button", { name: "Punteada" }).getAttribute("aria-pressed")).toBe(
      "true",
    );
    fireEvent.click(button("Seleccionar"));
    expect(picker()).toBeNull();

    fireEvent.click(button("Conectar"));
    act(() => store.set(activeToolAtom, "select"));
    expect(picker()).toBeNull();
  });

  it("hides the 'Conectar' label while the picker is open", async () => {
    const { button } = renderToolbar();
    fireEvent.pointerEnter(button("Conectar"));
    expect(await screen.findByText("Conectar")).toBeTruthy();
    fireEvent.click(button("Conectar"));
    // The label fades out before it is gone.
    await waitFor(() => expect(screen.queryByText("Conectar")).toBeNull());
  });
});
