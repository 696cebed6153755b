import { Provider } from "jotai";
import { useState } from "react";
import { RouterProvider } from "react-router/dom";
import { appStore } from "../core/state";
import { createAppRouter } from "./routes";

export function App() {
  const [router] = useState(createAppRouter);
  return (
    <Provider store={appStore}>
      <div className="h-full w-full overflow-hidden bg-black text-zinc-300">
        <RouterProvider router={router} />
      </div>
    </Provider>
  );
}
