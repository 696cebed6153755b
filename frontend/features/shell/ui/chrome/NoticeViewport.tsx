import { lazy, Suspense } from "react";
import { NOTICE_DURATION_MS } from "../../../../core/notices";

// The library capitalises every word of a title and styles itself without layers, so
// the reset needs !important to win over it; our titles are sentences.
const OPTIONS = {
  duration: NOTICE_DURATION_MS,
  fill: "#18181b",
  styles: {
    title: "!normal-case !tracking-normal",
    description: "!text-zinc-400",
  },
};

// Below the title bar, clear of the bell and the window buttons.
const OFFSET = { top: 52, right: 12 };

/**
 * Where notices show: the top right of the signed-in layout. Notices raised while it is not
 * on screen wait in the library's store and show when it mounts.
 */
export function NoticeViewport() {
  return (
    <Suspense fallback={null}>
      <Toaster position="top-right" theme="light" offset={OFFSET} options={OPTIONS} />
    </Suspense>
  );
}

// Loaded with the signed-in layout, not at start-up (the library carries an animation engine).
const Toaster = lazy(() => import("sileo").then((module) => ({ default: module.Toaster })));
