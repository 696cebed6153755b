// The shell against a bare WebKitGTK window: cold start, memory, bridge round
// trips and a burst of page events.
import { join } from "node:path";
import { mkdirSync, writeFileSync } from "node:fs";
import { Driver, tempDir, programPath, repoRoot } from "../tests/e2e/host/lib/webdriver.mjs";
import { startAndWaitFor, treePssKiB, stop, sleep, median } from "./lib/process.mjs";

const bare = process.env.VIRELANT_BARE_WEBVIEW ?? join(repoRoot, "out/release/bench/bare_webview");

// The shell alone: the host serving the same empty page as the baseline
// (through the automation seam that serves a folder).
async function startShellOnly(dataHome, emptyDir) {
  return startAndWaitFor(programPath, ["--verbose", "--automation", `--assets-dir=${emptyDir}`], {
    env: { XDG_DATA_HOME: dataHome },
    pattern: /webshell: page loaded/,
    stream: "stderr",
  });
}

async function startHost(dataHome) {
  return startAndWaitFor(programPath, ["--verbose"], {
    env: { XDG_DATA_HOME: dataHome },
    pattern: /webshell: page loaded/,
    stream: "stderr",
  });
}

async function startBare(dataHome) {
  return startAndWaitFor(bare, [], { env: { XDG_DATA_HOME: dataHome }, pattern: /^loaded /m });
}

export async function run({ rounds = 5 } = {}) {
  const rows = [];
  const data = tempDir("virelant-bench-");
  try {
    // Alternate the two programs so drift on a noisy machine hits both alike.
    const emptyDir = join(data.path, "empty");
    mkdirSync(emptyDir);
    writeFileSync(join(emptyDir, "index.html"), "<!doctype html><html><body></body></html>");
    const shellOnly = (home) => startShellOnly(home, emptyDir);
    const hostStart = [];
    const bareStart = [];
    const hostPss = [];
    const barePss = [];
    const shellStart = [];
    const shellPss = [];
    for (let i = 0; i < rounds; i++) {
      for (const [start, times, pss] of [
        [shellOnly, shellStart, shellPss],
        [startHost, hostStart, hostPss],
        [startBare, bareStart, barePss],
      ]) {
        const { proc, ms } = await start(join(data.path, `r${i}-${times.length}-${Math.random()}`));
        times.push(ms);
        await sleep(2000);
        pss.push(treePssKiB(proc.pid) / 1024);
        await stop(proc);
      }
    }
    const bs = median(bareStart);
    const ss = median(shellStart);
    const sm = median(shellPss);
    rows.push(["cold start to load event, empty page (median)", `${ss.toFixed(0)} ms`, `${bs.toFixed(0)} ms`,
      `${(ss / bs).toFixed(2)} ×`, "≤ 1.15 ×"]);
    rows.push(["memory, PSS of all processes, empty page (median)", `${sm.toFixed(0)} MB`,
      `${median(barePss).toFixed(0)} MB`, `${(sm / median(barePss)).toFixed(2)} ×`, "≤ 1.15 ×"]);
    const hs = median(hostStart);
    rows.push(["cold start to load event, the packed interface (median)", `${hs.toFixed(0)} ms`, `${bs.toFixed(0)} ms`,
      `${(hs / bs).toFixed(2)} ×`, "≤ 1.15 ×"]);
    const hm = median(hostPss);
    const bm = median(barePss);
    rows.push(["memory, PSS of all processes, the packed interface (median)", `${hm.toFixed(0)} MB`, `${bm.toFixed(0)} MB`,
      `${(hm / bm).toFixed(2)} ×`, "≤ 1.15 ×"]);

    const driver = await Driver.start({ env: { XDG_DATA_HOME: join(data.path, "driver") } });
    try {
      // The shell's own cost, on the empty page: the interface's animated sign-in page
      // keeps the page's thread busy compositing on a machine without a GPU.
      const s = await driver.open({ args: ["--automation", `--assets-dir=${emptyDir}`] });
      try {
        // The page's clock is coarse (about 1 ms), so calls are timed in
        // groups of 10 and each group's time divided by 10.
        const rt = await s.run(`
          for (let i = 0; i < 100; i++) await window.webshell.call("virelant.App.Greet", "warm-up");
          const times = [];
          const t0 = performance.now();
          for (let g = 0; g < 100; g++) {
            const t = performance.now();
            for (let i = 0; i < 10; i++) await window.webshell.call("virelant.App.Greet", "x");
            times.push((performance.now() - t) / 10);
          }
          const total = performance.now() - t0;
          times.sort((a, b) => a - b);
          return { mean: total / 1000, p50: times[50], p99: times[99] };`);
        rows.push(["bridge round trip, 1000 sequential calls (per call, 10-call groups), empty page",
          `mean ${rt.value.mean.toFixed(3)} ms, p50 ${rt.value.p50.toFixed(3)} ms, p99 ${rt.value.p99.toFixed(3)} ms`,
          "", "", "p50 ≤ 0.3 ms"]);
        const bursts = [];
        for (let i = 0; i < 5; i++) {
          const b = await s.run(`
            let n = 0, ordered = true;
            const t0 = performance.now();
            const done = new Promise((resolve) => {
              const off = window.webshell.on("bench:burst", (v) => {
                if (v !== n) ordered = false;
                if (++n === 10000) { off(); resolve(performance.now() - t0); }
              });
            });
            await window.webshell.call("webshell.automation.emitBurst", "bench:burst", 10000);
            return { ms: await done, ordered };`);
          if (!b.value.ordered) throw new Error("burst arrived out of order");
          bursts.push(b.value.ms);
        }
        const bm2 = median(bursts);
        rows.push(["10,000-event burst, call to last event (median of 5), empty page", `${bm2.toFixed(1)} ms`,
          "", `${Math.round(10000 / (bm2 / 1000)).toLocaleString("en")} events/s`, "< 150 ms"]);
      } finally {
        await s.close();
      }
    } finally {
      driver.stop();
    }
  } finally {
    data.remove();
  }
  return rows;
}
