// The page against the desktop program: node tests/web/page_test.js SILTBOX WEB_FOLDER
// [PICTURE]. Seeded worlds stepped in the page save the bytes `siltbox --steps` writes from the
// same seed and edits; a scene the desktop saved opens in the page and steps on to the desktop's
// bytes, and a refused one gives the desktop's reason; strokes, a rectangle and a fill made with
// the page's pointer and keys give the cells of the desktop's tools; the canvas shows each cell
// in its colour, in the heat view too; and the bar's file chooser opens a scene or says why not.
// With PICTURE, a picture of the page is written there too.
"use strict";

const assert = require("assert");
const { execFileSync, spawnSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { openPage } = require("./browser");

const [siltbox, webFolder, picture] = process.argv.slice(2);
const work = fs.mkdtempSync(path.join(os.tmpdir(), "siltbox-web-test-"));

// The desktop program's --steps run, with the edits given as its options; the bytes it wrote.
function desktop(options) {
  const out = path.join(work, "desktop.silt");
  execFileSync(siltbox, [...options, "--out", out]);
  return fs.readFileSync(out);
}

// The scene's bytes in and out of the page, as base64 text.
async function pageSave(page) {
  const text = await page.evaluate(() => {
    const bytes = window.siltbox.save();
    let binary = "";
    for (let k = 0; k < bytes.length; k += 0x8000) {
      binary += String.fromCharCode(...bytes.subarray(k, k + 0x8000));
    }
    return btoa(binary);
  });
  return Buffer.from(text, "base64");
}
async function pageOpen(page, bytes) {
  return page.evaluate((text) => {
    const binary = atob(text);
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    try {
      window.siltbox.open(bytes);
      return "";
    } catch (error) {
      return error.message;
    }
  }, Buffer.from(bytes).toString("base64"));
}
// Every cell's material, row by row.
async function pageMaterials(page) {
  return page.evaluate(() => {
    const s = window.siltbox;
    const names = [];
    for (let y = 0; y < s.rows; y++) {
      for (let x = 0; x < s.columns; x++) {
        names.push(s.cellAt(x, y).material);
      }
    }
    return names;
  });
}

// The same edits, as the page's script calls and as the desktop's options.
const edits = [
  ["rect", "rock", 0, 40, 95, 47],
  ["rect", "wood", 60, 20, 70, 39],
  ["paint", "sand", 20, 10, 9],
  ["paint", "water", 45, 12, 7],
  ["paint", "lava", 80, 8, 5],
  ["fill", "oil", 10, 39],
];
function editOptions() {
  return edits.flatMap(([kind, material, ...numbers]) => [`--${kind}`, `${material}:${numbers.join(",")}`]);
}

async function seededSteps(page) {
  for (const [rules, seed, steps] of [["natural", 20270103, 150], ["classic", 77, 150]]) {
    await page.evaluate((rules, seed, steps, edits) => {
      window.siltboxPage.pause(true);
      window.siltbox.newWorld(96, 48, rules, seed);
      for (const [kind, ...rest] of edits) {
        window.siltbox[kind](...rest);
      }
      window.siltbox.step(steps);
    }, rules, seed, steps, edits);
    const fromPage = await pageSave(page);
    const fromDesktop = desktop(["--steps", String(steps), "--rules", rules, "--seed", String(seed),
      "--size", "96x48", ...editOptions()]);
    assert.ok(fromPage.equals(fromDesktop), `${rules}: the page's ${steps} steps saved other bytes`);
  }
  console.log("ok: seeded natural and classic worlds step to the desktop's bytes");
}

async function openedScenes(page) {
  const start = desktop(["--steps", "40", "--rules", "natural", "--seed", "9", "--size", "96x48",
    ...editOptions()]);
  const scene = path.join(work, "start.silt");
  fs.writeFileSync(scene, start);
  const later = desktop(["--steps", "60", scene]);
  assert.strictEqual(await pageOpen(page, start), "");
  await page.evaluate(() => window.siltbox.step(60));
  assert.ok((await pageSave(page)).equals(later), "a desktop scene stepped on in the page differs");

  // A refused scene: the desktop's reason, and the world as it was.
  const cut = path.join(work, "cut.silt");
  for (const bytes of [start.subarray(0, 30), Buffer.from("not a scene at all")]) {
    fs.writeFileSync(cut, bytes);
    const refused = spawnSync(siltbox, ["--info", cut], { encoding: "utf8" });
    const reason = refused.stderr.trim().replace(`siltbox: cannot open scene ${cut}: `, "");
    const before = await pageSave(page);
    assert.strictEqual(await pageOpen(page, bytes), reason);
    assert.ok((await pageSave(page)).equals(before), "a refused scene changed the world");
  }
  console.log("ok: desktop scenes open and step on; refused ones give the desktop's reason");
}

// A press, a drag and a release of a button over cells, with keys held, as a hand makes them.
async function drag(page, from, to, { keys = [], button = "left" } = {}) {
  const point = (cell) => page.evaluate((x, y) => window.siltboxPage.pointOf(x, y), ...cell);
  const a = await point(from);
  const b = await point(to);
  await page.mouse.move(a.x, a.y);
  for (const key of keys) {
    await page.keyboard.down(key);
  }
  await page.mouse.down({ button });
  await page.mouse.move(b.x, b.y);
  await page.mouse.up({ button });
  for (const key of keys) {
    await page.keyboard.up(key);
  }
}

async function pointerTools(page) {
  await page.evaluate(() => {
    window.siltboxPage.pause(true);
    window.siltbox.newWorld(64, 32, "natural", 5);
  });
  const centre = await page.evaluate(() => window.siltboxPage.pointOf(32, 16));
  await page.mouse.move(centre.x, centre.y);
  // Two notches of the wheel down: the player's brush of 5 becomes 3.
  for (let k = 0; k < 2; k++) {
    await page.mouse.wheel({ deltaY: 100 });
  }
  await page.waitForFunction(() => document.getElementById("size").value === "3");
  await page.select("#material", "rock");
  await drag(page, [10, 5], [30, 20], { keys: ["Control"] });
  await drag(page, [15, 12], [25, 13], { button: "right" });
  await page.select("#material", "water");
  await drag(page, [20, 12], [20, 12], { keys: ["Control", "Shift"] });
  await page.select("#material", "sand");
  await drag(page, [40, 5], [55, 10]);
  await drag(page, [40, 25], [60, 28], { keys: ["Shift"] });
  const byPointer = await pageMaterials(page);

  const tools = desktop(["--steps", "0", "--rules", "natural", "--seed", "5", "--size", "64x32",
    "--rect", "rock:10,5,30,20", "--brush", "round", "--line", "air:15,12,25,13,3",
    "--fill", "water:20,12", "--line", "sand:40,5,55,10,3", "--line", "sand:40,25,60,28,3"]);
  assert.strictEqual(await pageOpen(page, tools), "");
  const byDesktop = await pageMaterials(page);
  const differ = byPointer.flatMap((name, k) => (name === byDesktop[k] ? [] : [`${k % 64},${Math.floor(k / 64)}`]));
  assert.deepStrictEqual(differ, [], "cells where the pointer's tools and the desktop's differ");
  for (const name of ["rock", "water", "sand"]) {
    assert.ok(byPointer.includes(name), `the tools left no ${name}`);
  }
  console.log("ok: strokes, a rectangle and a fill by the pointer give the desktop tools' cells");
}

// The canvas as the screen shows it: each cell's middle pixel in the cell's own colour, and with
// T in the heat view's.
async function screenColours(page) {
  for (const heat of [false, true]) {
    if (heat) {
      await page.keyboard.press("t");
    }
    await page.evaluate(() => new Promise(requestAnimationFrame));
    await page.evaluate(() => new Promise(requestAnimationFrame));
    const shot = await page.screenshot({ encoding: "base64" });
    const mismatches = await page.evaluate(async (png, heat) => {
      const image = new Image();
      image.src = `data:image/png;base64,${png}`;
      await image.decode();
      const canvas = document.createElement("canvas");
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext("2d");
      context.drawImage(image, 0, 0);
      const s = window.siltbox;
      const texels = s.texels(heat).slice();
      const ratio = image.width / window.innerWidth;
      const wrong = [];
      for (let y = 0; y < s.rows; y += 3) {
        for (let x = 0; x < s.columns; x += 3) {
          const at = window.siltboxPage.pointOf(x, y);
          const pixel = context.getImageData(Math.floor(at.x * ratio), Math.floor(at.y * ratio), 1, 1).data;
          const k = (y * s.columns + x) * 4;
          if ([0, 1, 2].some((c) => Math.abs(pixel[c] - texels[k + c]) > 2)) {
            wrong.push(`${x},${y}: ${pixel.slice(0, 3)} for ${texels.slice(k, k + 3)}`);
          }
        }
      }
      return wrong;
    }, shot, heat);
    assert.deepStrictEqual(mismatches, [], `cells the screen shows in another colour (heat ${heat})`);
  }
  await page.keyboard.press("t");
  console.log("ok: the screen shows every cell in its colour, and in the heat view's");
}

// A scene chosen with the bar's file chooser opens; a refused one leaves the world and says why.
async function fileChooser(page) {
  const scene = path.join(work, "chosen.silt");
  fs.writeFileSync(scene, desktop(["--steps", "3", "--size", "40x20", "--rules", "classic",
    "--paint", "sand:10,10,5"]));
  const bad = path.join(work, "bad.silt");
  fs.writeFileSync(bad, "SILTBOX?");
  const reason = spawnSync(siltbox, ["--info", bad], { encoding: "utf8" }).stderr.trim()
    .replace(`siltbox: cannot open scene ${bad}: `, "");
  const input = await page.$("#open");
  await input.uploadFile(scene);
  await page.waitForFunction(() => window.siltbox.columns === 40 && window.siltbox.stepCount === 3);
  await input.uploadFile(bad);
  await page.waitForFunction((text) => document.getElementById("status").textContent === text, {},
    `cannot open scene bad.silt: ${reason}`);
  assert.strictEqual(await page.evaluate(() => window.siltbox.columns), 40);
  console.log("ok: the file chooser opens a scene, and refuses a bad one with the reason");
}

async function main() {
  const { page, errors, close } = await openPage(webFolder);
  try {
    await seededSteps(page);
    await openedScenes(page);
    await pointerTools(page);
    await screenColours(page);
    await fileChooser(page);
    if (picture) {
      await page.evaluate(() => {
        window.siltbox.newWorld(144, 72, "natural", 12);
        const s = window.siltbox;
        s.rect("rock", 0, 64, 143, 71);
        s.rect("rock", 8, 30, 50, 63);
        s.rect("air", 10, 32, 48, 63);
        s.fill("water", 30, 45);
        s.rect("wood", 60, 44, 76, 63);
        s.paint("sand", 29, 20, 9);
        s.paint("lava", 100, 30, 7);
        s.paint("oil", 120, 50, 9);
        s.step(90);
      });
      // The pointer over the tank: the status line says what lies there.
      const over = await page.evaluate(() => window.siltboxPage.pointOf(30, 50));
      await page.mouse.move(over.x, over.y);
      await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("water"));
      await page.evaluate(() => new Promise(requestAnimationFrame));
      await page.screenshot({ path: picture });
    }
    assert.deepStrictEqual(errors, [], "the page reported errors");
  } finally {
    await close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
