// Charts are drawn only on screen or near it: a test that wants every chart of a long
// screen drawn brings each into view in turn.

/**
 * A script body for the page (Playwright's evaluate or WebDriver's execute): once the
 * screen holds `arguments[0]` chart areas, scrolls each to the middle of the view, waits
 * up to ten seconds for its marks, and answers how many painted, and how many areas far
 * from the screen were left undrawn meanwhile (released views). Scrolls back to the top.
 */
export const PAINT_EACH_CHART = `
  const [expected] = arguments;
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const areas = () => [...document.querySelectorAll("[data-drawn]")];
  for (let t = 0; areas().length < expected && t < 200; t++) await sleep(50);
  let painted = 0;
  let released = 0;
  for (const area of areas()) {
    area.scrollIntoView({ block: "center" });
    for (let t = 0; !area.querySelector("svg .role-mark") && t < 200; t++) await sleep(50);
    if (area.querySelector("svg .role-mark")) painted++;
    released = Math.max(released, areas().filter((a) => a.dataset.drawn === "false").length);
  }
  areas()[0]?.scrollIntoView({ block: "center" });
  return { areas: areas().length, painted, released };`;
