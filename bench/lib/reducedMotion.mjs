// Reduced motion for WebKitGTK: its web view answers "prefers-reduced-motion: reduce" when
// GTK's gtk-enable-animations setting is off, which a settings.ini under XDG_CONFIG_HOME
// sets for a program started without a settings daemon (as under Xvfb).
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

/**
 * Runs `work` with every program started meanwhile (through process.env) preferring
 * reduced motion, then restores the environment. `dir` holds the configuration.
 */
export async function withReducedMotion(dir, work) {
  const config = join(dir, "reduced-motion-config");
  mkdirSync(join(config, "gtk-3.0"), { recursive: true });
  writeFileSync(
    join(config, "gtk-3.0", "settings.ini"),
    "[Settings]\ngtk-enable-animations=0\n",
  );
  const before = process.env.XDG_CONFIG_HOME;
  process.env.XDG_CONFIG_HOME = config;
  try {
    return await work();
  } finally {
    if (before === undefined) delete process.env.XDG_CONFIG_HOME;
    else process.env.XDG_CONFIG_HOME = before;
  }
}
