// The step in the page against the desktop program's, side by side in one run: node
// bench/web/step_bench.js SILTBOX WEB_FOLDER. A churning world of 576 by 288 cells (a quarter
// each of air, sand, water and steam, drawn cell by cell from a fixed seed) is made in the page
// and saved; blocks of steps then run in turn in the page and in `siltbox --steps` on the same
// file, under the classic and the natural rules. The desktop's block is its run's time less
// that of a run of no steps (loading and saving the file). Prints each rule set's median time a
// step per particle in both and their ratio, then the page's frames a second on that world at
// its pace of 60 steps a second, and the size of what the page downloads.
"use strict";

const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { openPage } = require("../../tests/web/browser");

const [siltbox, webFolder] = process.argv.slice(2);
const steps = 200;
const rounds = 5;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "siltbox-web-bench-"));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function desktopSeconds(scene, count) {
  const start = process.hrtime.bigint();
  execFileSync(siltbox, ["--steps", String(count), scene, "--out", path.join(work, "out.silt")]);
  return Number(process.hrtime.bigint() - start) / 1e9;
}

async function main() {
  const { page, close } = await openPage(webFolder);
  try {
    for (const rules of ["classic", "natural"]) {
      const made = await page.evaluate((rules) => {
        window.siltboxPage.pause(true);
        const s = window.siltbox;
        s.newWorld(576, 288, rules, 1);
        const mix = ["air", "sand", "water", "steam"];
        let state = 1234;
        let particles = 0;
        for (let y = 0; y < s.rows; y++) {
          for (let x = 0; x < s.columns; x++) {
            state = (Math.imul(state, 1103515245) + 12345) >>> 0;
            const name = mix[state >>> 30];
            if (name !== "air") {
              s.rect(name, x, y, x, y);
              particles++;
            }
          }
        }
        const bytes = s.save();
        return { particles, bytes: Array.from(bytes) };
      }, rules);
      const scene = path.join(work, `${rules}.silt`);
      fs.writeFileSync(scene, Buffer.from(made.bytes));
      const page_times = [];
      const desktop_times = [];
      for (let round = 0; round < rounds; round++) {
        page_times.push(await page.evaluate((steps) => {
          const t0 = performance.now();
          window.siltbox.step(steps);
          return (performance.now() - t0) / 1000;
        }, steps));
        desktop_times.push(desktopSeconds(scene, steps) - desktopSeconds(scene, 0));
      }
      const per = (seconds) => (seconds / (steps * made.particles)) * 1e9;
      const inPage = per(median(page_times));
      const onDesktop = per(median(desktop_times));
      console.log(`${rules}: a step per particle ${inPage.toFixed(2)} ns in the page, ` +
        `${onDesktop.toFixed(2)} ns on the desktop: ${(inPage / onDesktop).toFixed(2)} times`);
    }

    // The page's own pace on the last world, natural, drawn at every frame.
    await page.evaluate(() => window.siltboxPage.pause(false));
    await new Promise((resolve) => setTimeout(resolve, 3000));
    const fps = await page.evaluate(() => window.siltboxPage.framesPerSecond);
    console.log(`frames a second on 576 by 288, natural rules at 60 steps a second: ${fps}`);

    const files = fs.readdirSync(webFolder);
    const bytes = files.reduce((sum, name) => sum + fs.statSync(path.join(webFolder, name)).size, 0);
    console.log(`the page downloads ${files.length} files, ${(bytes / 1024).toFixed(0)} KiB`);
  } finally {
    await close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
