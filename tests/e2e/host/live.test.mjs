// The signed-in live effects in the real program: the host's stream state reaches the
// interface, a reconnect catches up with the feed, a refused stream is answered with one
// token refresh and a new stream, and a refused refresh signs the user out.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  recordConnectionStates,
  screenshot,
  waitForStates,
} from "./lib/app.mjs";
import { programSetup } from "./lib/programSetup.mjs";

const setup = programSetup();
const control = (...args) => setup.standIn.control(...args);

test("the stream's states reach the interface, and a reconnect catches up with the feed", async () => {
  await setup.signedIn("@ana", async (s) => {
    await recordConnectionStates(s);

    // The next attempt is refused with a server error, so the stream stays down a while.
    await control("POST", "/sse/next-status", { status: 503 });
    await control("POST", "/sse/cut");
    await waitForStates(s, ["connected", "reconnecting"]);

    // Announced on no stream: only polling can bring it, at the latest in the catch-up
    // after the reconnect, which the host reports after the record was added.
    await control("POST", "/notifications", {
      userName: "@ana",
      type: "chart_generation",
      status: "COMPLETED",
      title: "Gráfico listo sin conexión",
      message: "Llegó por la consulta del feed",
      resourceId: "chart-offline-1",
      publish: false,
    });
    await waitForStates(s, ["connected", "reconnecting", "connected"]);
    await s.waitFor(`return [...document.querySelectorAll("[data-sileo-title]")]
      .some((title) => title.textContent === "Gráfico listo sin conexión");`);
    await screenshot(s, "host-notice");
  });
});

test("a refused stream makes one refresh and a new stream with the new token", async () => {
  await setup.signedIn("@ana", async (s) => {
    await recordConnectionStates(s);
    const before = (await s.run(`return localStorage.getItem("access_token");`))
      .value;
    await control("POST", "/refresh/reset");
    await control("POST", "/sse/reset");

    await control("POST", "/sse/next-status", { status: 401 });
    await control("POST", "/sse/cut");
    await waitForStates(s, ["connected", "unauthorized", "connected"]);

    assert.equal((await control("GET", "/refresh")).count, 1);
    const after = (await s.run(`return localStorage.getItem("access_token");`))
      .value;
    assert.notEqual(after, before);
    // After a refusal the host never retries on its own: the one stream opened since is
    // the one the interface asked for with the renewed token.
    const streams = await control("GET", "/sse?userName=%40ana");
    assert.equal(streams.requests, 2, JSON.stringify(streams));
    assert.equal(streams.openForUser, 1, JSON.stringify(streams));
    assert.equal(
      (await s.run(`return location.pathname;`)).value,
      "/dashboards",
    );
  });
});

test("when the refresh is refused too, the user is signed out and back on the start page", async () => {
  await setup.signedIn("@luis", async (s) => {
    await control("POST", "/refresh/reset");
    await control("POST", "/refresh/refuse-next");
    await control("POST", "/sse/next-status", { status: 401 });
    await control("POST", "/sse/cut");

    await s.waitFor(
      `return location.pathname === "/" && document.querySelector('input[type="password"]') !== null;`,
      { timeoutMs: 15_000 },
    );
    assert.equal((await control("GET", "/refresh")).count, 1);
    const stored = await s.run(
      `return ["access_token", "refresh_token", "refresh_code", "session_data"].filter((key) => localStorage.getItem(key) !== null);`,
    );
    assert.deepEqual(stored.value, []);
  });
});
