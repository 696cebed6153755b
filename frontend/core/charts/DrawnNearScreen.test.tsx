import { act, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useEffect } from "react";
import { DrawnNearScreen, NEAR_SCREEN_MARGIN, UNDRAWN_HEIGHT_PX } from "./DrawnNearScreen";

// The page's observers, driven by the test: it says when the area comes near or leaves.
class FakeObserver {
  static all: FakeObserver[] = [];
  disconnected = false;
  constructor(
    readonly callback: IntersectionObserverCallback,
    readonly options: IntersectionObserverInit,
  ) {
    FakeObserver.all.push(this);
  }
  observe() {}
  disconnect() {
    this.disconnected = true;
  }
  tell(isIntersecting: boolean, height: number) {
    act(() =>
      this.callback(
        [{ isIntersecting, boundingClientRect: { height } } as IntersectionObserverEntry],
        this as unknown as IntersectionObserver,
      ),
    );
  }
}

// Stands for a chart's view: mounting builds it, unmounting finalises it.
const view = { built: 0, finalised: 0 };
function FakeView() {
  useEffect(() => {
    view.built += 1;
    return () => {
      view.finalised += 1;
    };
  }, []);
  return <p>gráfico</p>;
}

afterEach(() => {
  vi.unstubAllGlobals();
  FakeObserver.all = [];
  view.built = 0;
  view.finalised = 0;
});

describe("DrawnNearScreen", () => {
  it("draws near the screen, releases the view when it leaves, and draws it again on return", () => {
    vi.stubGlobal("IntersectionObserver", FakeObserver);
    const { container, unmount } = render(
      <div style={{ overflowY: "auto" }} data-testid="scroller">
        <DrawnNearScreen>
          <FakeView />
        </DrawnNearScreen>
      </div>,
    );
    const area = container.querySelector("[data-drawn]") as HTMLElement;
    const observer = FakeObserver.all[0] as FakeObserver;
    // Watched within its scrolling area, with the margin around it.
    expect(observer.options.root).toBe(screen.getByTestId("scroller"));
    expect(observer.options.rootMargin).toBe(NEAR_SCREEN_MARGIN);
    // Not drawn before it is known to be near, with room kept for it.
    expect(view.built).toBe(0);
    expect(area.style.minHeight).toBe(`${UNDRAWN_HEIGHT_PX}px`);

    observer.tell(true, 310);
    expect(screen.getByText("gráfico")).toBeTruthy();
    expect(view.built).toBe(1);

    observer.tell(false, 310);
    expect(screen.queryByText("gráfico")).toBeNull();
    expect(view.finalised).toBe(1);
    expect(area.style.minHeight).toBe("310px"); // the layout keeps its height

    observer.tell(true, 310);
    expect(view.built).toBe(2);
    unmount();
    expect(observer.disconnected).toBe(true);
  });

  it("always draws where the page cannot observe intersections", () => {
    vi.stubGlobal("IntersectionObserver", undefined);
    render(
      <DrawnNearScreen>
        <FakeView />
      </DrawnNearScreen>,
    );
    expect(screen.getByText("gráfico")).toBeTruthy();
  });
});
