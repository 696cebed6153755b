// The shell against a bare WebKitGTK window: cold start, memory (on an empty page, on the
// sign-in page 4 s and 14 s after the load event, and in signed-in states), bridge round
// trips and a burst of page events. Every ratio is against the bare view in the same run.
import { join } from "node:path";
import { mkdirSync, writeFileSync } from "node:fs";
import { Driver, tempDir, programPath, repoRoot } from "../tests/e2e/host/lib/webdriver.mjs";
import { startAndWaitFor, treePssKiB, stop, sleep, median } from "./lib/process.mjs";
import { signedInMemory } from "./lib/signedInMemory.mjs";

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

async function startHost(dataHome, args = []) {
  return startAndWaitFor(programPath, ["--verbose", ...args], {
    env: { XDG_DATA_HOME: dataHome },
    pattern: /webshell: page loaded/,
    stream: "stderr",
  });
}

async function startBare(dataHome) {
  return startAndWaitFor(bare, [], { env: { XDG_DATA_HOME: dataHome }, pattern: /^loaded /m });
}

// Memory is read this long after the load event: the sign-in page's animated background
// keeps drawing, so a second reading shows whether memory stays flat.
const SAMPLES_MS = [4000, 14000];

// Starts a program, reads its PSS (with its web processes) at each of SAMPLES_MS after the
// load event (or only the first with `once`) and stops it.
async function startAndSample(start, dataHome, { once = false } = {}) {
  const { proc, ms } = await start(dataHome);
  const t0 = performance.now();
  const pss = [];
  try {
    for (const at of once ? SAMPLES_MS.slice(0, 1) : SAMPLES_MS) {
      await sleep(Math.max(0, at - (performance.now() - t0)));
      pss.push(treePssKiB(proc.pid) / 1024);
    }
  } finally {
    await stop(proc);
  }
  return { ms, pss };
}

export async function run({ rounds = 5 } = {}) {
  const rows = [];
  const data = tempDir("virelant-bench-");
  try {
    const emptyDir = join(data.path, "empty");
    mkdirSync(emptyDir);
    writeFileSync(join(emptyDir, "index.html"), "<!doctype html><html><body></body></html>");
    const home = () => join(data.path, `home-${Math.random()}`);
    const runs = {
      shell: { start: (h) => startShellOnly(h, emptyDir), once: true, ms: [], pss: [[]] },
      host: { start: (h) => startHost(h), ms: [], pss: [[], []] },
      // The same program composited as WebKit does by default (the choice on a machine
      // with a GPU), to show what the choice saves here.
      gpu: { start: (h) => startHost(h, ["--compositing=gpu"]), ms: [], pss: [[], []] },
      bare: { start: startBare, ms: [], pss: [[], []] },
    };
    // Alternate the programs so drift on a noisy machine hits all alike.
    for (let i = 0; i < rounds; i++) {
      for (const r of Object.values(runs)) {
        const { ms, pss } = await startAndSample(r.start, home(), { once: r.once });
        r.ms.push(ms);
        pss.forEach((v, k) => r.pss[k].push(v));
      }
    }
    const ratio = (a, b) => `${(a / b).toFixed(2)} ×`;
    const startRow = (label, r, goal) => {
      const p = median(r.ms);
      const b = median(runs.bare.ms);
      return [`cold start to load event, ${label} (median of ${rounds})`, `${p.toFixed(0)} ms`, `${b.toFixed(0)} ms`,
        ratio(p, b), goal];
    };
    const pssRow = (label, r, k, goal) => {
      const p = median(r.pss[k]);
      const b = median(runs.bare.pss[k]);
      return [`memory, PSS with the web processes, ${label}, ${SAMPLES_MS[k] / 1000} s after the load event (median of ${rounds})`,
        `${p.toFixed(0)} MB`, `${b.toFixed(0)} MB`, ratio(p, b), goal];
    };
    rows.push(startRow("empty page", runs.shell, "≤ 1.1 ×"));
    rows.push(pssRow("empty page", runs.shell, 0, "≤ 1.15 ×"));
    rows.push(startRow("the packed interface (sign-in page)", runs.host, "≤ 1.1 ×"));
    rows.push(pssRow("sign-in page", runs.host, 0, "≤ 1.3 ×"));
    rows.push(pssRow("sign-in page", runs.host, 1, "≤ 1.3 ×, flat"));
    rows.push(pssRow("sign-in page with --compositing=gpu (WebKit's default compositing)", runs.gpu, 0, "(comparison)"));
    rows.push(pssRow("sign-in page with --compositing=gpu (WebKit's default compositing)", runs.gpu, 1, "(comparison)"));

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
    // Sampled once, at the same time after the load event as the program's states.
    const bareMB = async () => (await startAndSample(startBare, home(), { once: true })).pss[0];
    rows.push(...(await signedInMemory(bareMB)));
  } finally {
    data.remove();
  }
  return rows;
}
