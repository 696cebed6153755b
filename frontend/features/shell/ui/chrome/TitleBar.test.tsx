import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { TitleBar } from "./TitleBar";

/**
 * The host's rule for a press at `target`: the nearest element (itself or an ancestor)
 * that sets --webshell-drag decides; with none, the press does not move the window.
 */
function dragModeAt(target: Element): string {
  for (let el: Element | null = target; el !== null; el = el.parentElement) {
    const value = el instanceof HTMLElement ? el.style.getPropertyValue("--webshell-drag") : "";
    if (value !== "") {
      return value.trim();
    }
  }
  return "none";
}

function renderBar() {
  render(
    <TitleBar
      logoSrc="/logo.png"
      actions={
        <button type="button" aria-label="Cerrar">
          <svg data-testid="close-icon" />
        </button>
      }
    />,
  );
  return screen.getByRole("banner");
}

describe("TitleBar drag regions", () => {
  it.each([
    ["the bar itself", () => screen.getByRole("banner")],
    ["the logo mark", () => screen.getByRole("img", { name: "Virelant" })],
  ])("moves the window when pressing %s", (_label, pick) => {
    renderBar();
    expect(dragModeAt(pick())).toBe("drag");
  });

  it.each([
    ["a control", () => screen.getByRole("button", { name: "Cerrar" })],
    ["the icon inside a control", () => screen.getByTestId("close-icon")],
  ])("lets presses on %s reach it instead of dragging", (_label, pick) => {
    renderBar();
    expect(dragModeAt(pick())).toBe("no-drag");
  });

  it("shows the logo mark first, and presses on it go through to the bar", () => {
    const bar = renderBar();
    const logo = screen.getByRole("img", { name: "Virelant" });
    expect(logo.getAttribute("src")).toBe("/logo.png");
    expect(logo.getAttribute("draggable")).toBe("false");
    expect(logo.className).toContain("pointer-events-none");
    // The brand comes before any control, so it sits at the left edge.
    expect(bar.firstElementChild?.contains(logo)).toBe(true);
  });
});
