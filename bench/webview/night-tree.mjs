// The trees of empty WAV files that the explorer and lookup benchmarks walk: 10 sites × 100
// detector folders × 100 files, made once under bench/out and kept. Empty files are enough,
// since the tree and the lookup look at names only.
import { existsSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";

/** Makes (once) the tree at `root`, naming file `i` of a folder with `fileName(site, detector, i)`. */
export function nightTree(root, fileName) {
  const done = path.join(root, ".complete");
  if (existsSync(done)) return root;
  rmSync(root, { recursive: true, force: true });
  for (let site = 0; site < 10; site += 1) {
    for (let detector = 0; detector < 100; detector += 1) {
      const folder = path.join(
        root,
        `site-${site}`,
        `detector-${String(detector).padStart(3, "0")}`,
      );
      mkdirSync(folder, { recursive: true });
      for (let i = 0; i < 100; i += 1)
        writeFileSync(path.join(folder, fileName(site, detector, i)), "");
    }
  }
  writeFileSync(done, "");
  return root;
}
