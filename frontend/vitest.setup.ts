import { cleanup, configure } from "@testing-library/react";
import { afterEach } from "vitest";

// Tests run without vitest globals, so Testing Library cannot register its own cleanup.
afterEach(() => {
  cleanup();
});

// Closing transitions and lazy chunks take longer than Testing Library's default second
// when the machine is busy (a parallel build, every test file at once); what is awaited
// stays the same.
configure({ asyncUtilTimeout: 5_000 });

// This file is type-checked without the DOM library, so the jsdom globals are reached
// through an untyped view of the global scope.
const scope = globalThis as unknown as Record<string, unknown>;

// jsdom lays nothing out, so there are no size changes to observe; the listbox primitive
// still expects the constructor to exist.
if (scope.ResizeObserver === undefined) {
  scope.ResizeObserver = class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
}

// jsdom has no canvas backend and reports every getContext call as an error on the
// console; drawing code already handles a missing context, which is what this gives.
const canvas = scope.HTMLCanvasElement as { prototype: { getContext: () => null } } | undefined;
if (canvas !== undefined) {
  canvas.prototype.getContext = () => null;
}

// jsdom runs no animations; the listbox's closing transition waits on this list and warns
// when it has to supply it itself.
const element = scope.Element as { prototype: { getAnimations?: () => unknown[] } } | undefined;
if (element !== undefined && element.prototype.getAnimations === undefined) {
  element.prototype.getAnimations = () => [];
}
