// The real program under WebKitWebDriver: window, packed page, bridge, and
// the web view's storage kept in the data folder across runs.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { Driver, tempDir } from "./lib/webdriver.mjs";

const data = tempDir();
let driver;

before(async () => {
  driver = await Driver.start({ env: { XDG_DATA_HOME: data.path } });
});

after(() => {
  driver?.stop();
  data.remove();
});

test("the window shows the packed page and the bridge answers", async () => {
  const s = await driver.open();
  try {
    assert.equal(await s.title(), "Virelant");
    assert.match(await s.url(), /^app:\/\/localhost\/$/);

    const page = await s.run(`
      const script = document.querySelector('script[type="module"]');
      const css = document.querySelector('link[rel="stylesheet"]');
      const missing = await fetch("/assets/does-not-exist.js").then((r) => r.status, (e) => String(e));
      const index = await fetch("/").then((r) => r.headers.get("content-type"));
      return { script: script.getAttribute("src"), css: css.getAttribute("href"), missing, index,
               root: document.getElementById("root").childElementCount };`);
    assert.match(page.value.script, /^\/assets\/index-[\w-]+\.js$/);
    assert.match(page.value.css, /^\/assets\/[\w-]+\.css$/);
    assert.equal(page.value.missing, 404);
    assert.equal(page.value.index, "text/html; charset=utf-8");
    assert.ok(page.value.root > 0, "the interface rendered into #root");

    const greet = await s.run(
      `return window.webshell.call("virelant.App.Greet", "Ana");`,
    );
    assert.deepEqual(greet, { value: "Hello Ana, It's show time!" });

    const unknown = await s.run(
      `return window.webshell.call("virelant.App.Nope");`,
    );
    assert.deepEqual(unknown, {
      error: 'webshell: unknown operation "Nope" of service "virelant.App"',
    });
    const badArgs = await s.run(
      `return window.webshell.call("virelant.App.Greet");`,
    );
    assert.deepEqual(badArgs, {
      error: "webshell: expected 1 argument(s), got 0",
    });

    // A burst raised on a worker thread arrives whole and in order; an
    // unsubscribed listener hears nothing more.
    const burst = await s.run(`
      const seen = [];
      let dropped = 0;
      const stopDropped = window.webshell.on("e2e:burst", () => dropped++);
      stopDropped();
      const done = new Promise((resolve) => {
        window.webshell.on("e2e:burst", (i) => { seen.push(i); if (seen.length === 10000) resolve(); });
      });
      await window.webshell.call("webshell.automation.emitBurst", "e2e:burst", 10000);
      await done;
      return { count: seen.length, ordered: seen.every((v, i) => v === i), dropped };`);
    assert.deepEqual(burst, {
      value: { count: 10000, ordered: true, dropped: 0 },
    });

    const maximised = await s.run(
      `return window.webshell.window.isMaximised();`,
    );
    assert.equal(typeof maximised.value, "boolean");
  } finally {
    await s.close();
  }
});

test("local storage and IndexedDB survive closing and starting again", async () => {
  const first = await driver.open();
  try {
    const written = await first.run(`
      localStorage.setItem("e2e.session", "kept");
      await new Promise((resolve, reject) => {
        const open = indexedDB.open("e2e-db", 1);
        open.onupgradeneeded = () => open.result.createObjectStore("records");
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction("records", "readwrite");
          tx.objectStore("records").put({ name: "Ventas" }, "r1");
          tx.oncomplete = () => { open.result.close(); resolve(); };
          tx.onerror = () => reject(tx.error);
        };
      });
      return "ok";`);
    assert.deepEqual(written, { value: "ok" });
  } finally {
    // The page closes the window itself, as the title bar's close button does.
    await first.quitAndLetStorageSettle();
    await first.close();
  }

  const second = await driver.open();
  try {
    const read = await second.run(`
      const record = await new Promise((resolve, reject) => {
        const open = indexedDB.open("e2e-db", 1);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const req = open.result.transaction("records").objectStore("records").get("r1");
          req.onsuccess = () => resolve(req.result ?? null);
          req.onerror = () => reject(req.error);
        };
      });
      return { stored: localStorage.getItem("e2e.session"), record };`);
    assert.deepEqual(read, {
      value: { stored: "kept", record: { name: "Ventas" } },
    });
  } finally {
    await second.close();
  }
});
