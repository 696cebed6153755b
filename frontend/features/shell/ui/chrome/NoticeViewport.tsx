import { lazy, Suspense, type MouseEvent } from "react";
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

// In the middle of the title bar, which holds no control there (the sections are on its
// left, the bell and the window buttons on its right), so a notice never lies over a
// button of the page below. The notice's box is 350 pixels wide and its title line sits
// at the box's right end: the box ends 128 pixels right of the window's middle, so that
// at the smallest window (1024 pixels) the title line clears the section links and the
// detail, which drops below for a moment, clears the controls at the right of a page's
// header. The library pads its viewport by 12 pixels: the 40-pixel title line ends at the
// bottom of the 44-pixel bar, and the detail begins under it.
const OFFSET = { top: -8, right: "calc(50% - 140px)" };

/** A click on a notice puts it away; only one shows at a time. */
function dismissOnClick(event: MouseEvent<HTMLElement>) {
  if (event.target instanceof Element && event.target.closest("[data-sileo-toast]") !== null) {
    // The library is loaded by then: the notice clicked was drawn by it.
    void import("sileo").then(({ sileo }) => sileo.clear());
  }
}

/**
 * Where notices show: the middle of the title bar, each dropping its detail below it for a
 * moment. Only a notice's drawn shape takes the pointer (see the stylesheet), and a click
 * on it dismisses it. Notices raised while it is not on screen wait in the library's store
 * and show when it mounts.
 */
export function NoticeViewport() {
  return (
    <div className="contents" onClick={dismissOnClick}>
      <Suspense fallback={null}>
        <Toaster position="top-right" theme="light" offset={OFFSET} options={OPTIONS} />
      </Suspense>
    </div>
  );
}

// Loaded with the signed-in layout, not at start-up (the library carries an animation engine).
const Toaster = lazy(() => import("sileo").then((module) => ({ default: module.Toaster })));
