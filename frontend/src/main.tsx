import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { installTestHooks } from "./testHooks";

const container = document.getElementById("root");
if (container === null) {
  throw new Error('index.html has no element with id "root"');
}

installTestHooks();
createRoot(container).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
