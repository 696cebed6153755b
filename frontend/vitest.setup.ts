import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";

// Tests run without vitest globals, so Testing Library cannot register its own cleanup.
afterEach(() => {
  cleanup();
});
