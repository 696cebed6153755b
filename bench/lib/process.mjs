// Process helpers for the benchmarks: start a program and wait for a line it
// prints, and sum the proportional memory (PSS) of a process and its children.
import { spawn } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";

export function startAndWaitFor(cmd, args, { env = {}, pattern, stream = "stdout", timeoutMs = 30_000 }) {
  const started = process.hrtime.bigint();
  const proc = spawn(cmd, args, { env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "pipe"] });
  return new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => {
      proc.kill("SIGKILL");
      reject(new Error(`${cmd} did not print ${pattern} within ${timeoutMs} ms:\n${text}`));
    }, timeoutMs);
    const other = stream === "stdout" ? "stderr" : "stdout";
    proc[other].on("data", (d) => (text += d));
    proc[stream].on("data", (d) => {
      text += d;
      if (pattern.test(text)) {
        clearTimeout(timer);
        resolve({ proc, text, ms: Number(process.hrtime.bigint() - started) / 1e6 });
      }
    });
    proc.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`${cmd} exited (${code}) before printing ${pattern}:\n${text}`));
    });
  });
}

export function childrenOf(pid) {
  const kids = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (ppid === pid) kids.push(Number(entry));
    } catch {
      // the process ended while we looked
    }
  }
  return kids;
}

export function treePssKiB(pid) {
  let total = 0;
  const stack = [pid];
  while (stack.length > 0) {
    const p = stack.pop();
    try {
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, "utf8");
      total += Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
    } catch {
      continue;
    }
    stack.push(...childrenOf(p));
  }
  return total;
}

export function stop(proc) {
  return new Promise((resolve) => {
    if (proc.exitCode !== null) return resolve();
    proc.once("exit", () => resolve());
    proc.kill("SIGTERM");
    setTimeout(() => proc.kill("SIGKILL"), 3000).unref();
  });
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

export function percentile(values, p) {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))];
}
