// The page's tests' browser: Debian's Chromium, headless, driven by puppeteer-core, on a fresh
// profile that asks the network for nothing, with the built page (build/web/) served from a
// server of its own on 127.0.0.1 with the page's headers of cross-origin isolation.
"use strict";

const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };

function serve(folder) {
  const server = http.createServer((request, response) => {
    const name = path.join(folder, path.normalize(decodeURIComponent(request.url.split("?")[0])));
    const file = name.endsWith(path.sep) ? path.join(name, "index.html") : name;
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, {
        "Content-Type": types[path.extname(file)] || "application/octet-stream",
        "Cross-Origin-Opener-Policy": "same-origin",
        "Cross-Origin-Embedder-Policy": "require-corp",
      });
      response.end(bytes);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// The browser and the page, loaded and ready: { browser, page, close }.
async function openPage(folder, viewport = { width: 1000, height: 600 }) {
  const server = await serve(folder);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "siltbox-chromium-"));
  const args = ["--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
  // Chromium's sandbox refuses to run as root.
  if (process.geteuid && process.geteuid() === 0) {
    args.push("--no-sandbox");
  }
  const browser = await puppeteer.launch({
    executablePath: process.env.SILTBOX_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args,
    defaultViewport: viewport,
  });
  const close = async () => {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction("window.siltboxPage !== undefined", { timeout: 20000 });
    return { browser, page, errors, close };
  } catch (error) {
    await close();
    throw error;
  }
}

module.exports = { openPage };
