#!/usr/bin/env node
// Measures kelva's results page in Chromium for bench/scale. Given the address of a running
// kelva-web (started with --choose TREE and a HOME whose welcome guide is finished), it loads the
// page, presses "Choose a folder…", and times in the page itself, with performance.now():
//   click -> "scan:done" arriving on the event stream (before the page's own handler sees it),
//   "scan:done" -> the group list in the DOM, and -> the frame after it (painted).
// With --scroll it then scrolls the results from top to bottom, one step per animation frame,
// and reports the intervals between frames. Prints one JSON object on standard output.
//
//   node bench/page_metrics.cjs --url URL [--expect-groups N] [--scroll] [--timeout-s S]
"use strict";

const path = require("node:path");
const { chromium } = require(path.join(__dirname, "..", "e2e", "node_modules", "@playwright", "test"));

// Chromium as the browser tests start it.
const browserSetup = require(path.join(__dirname, "..", "e2e", "chromium.json"));

function parseArgs(argv) {
  const args = { url: "", expectGroups: 0, scroll: false, timeoutS: 600 };
  for (let i = 2; i < argv.length; i++) {
    const a = argv[i];
    if (a === "--url") args.url = argv[++i];
    else if (a === "--expect-groups") args.expectGroups = Number(argv[++i]);
    else if (a === "--scroll") args.scroll = true;
    else if (a === "--timeout-s") args.timeoutS = Number(argv[++i]);
    else throw new Error(`unknown argument: ${a}`);
  }
  if (!args.url) throw new Error("usage: page_metrics.cjs --url URL [--expect-groups N] [--scroll]");
  return args;
}

// Runs in the page before any of its scripts: watches the event stream for "scan:done" and, once
// it came, the group list for its first frames.
function instrument() {
  const bench = { clickedAt: null, doneAt: null, doneData: null, listAt: null, paintedAt: null };
  window.__kelvaBench = bench;
  const Native = window.EventSource;
  window.EventSource = class extends Native {
    constructor(...args) {
      super(...args);
      // Added before the shell sets onmessage, so this listener runs first.
      this.addEventListener("message", (message) => {
        if (bench.doneAt !== null || !/^\{\s*"event"\s*:\s*"scan:done"/.test(message.data.slice(0, 40))) return;
        bench.doneAt = performance.now();
        bench.doneData = message.data;
        const watch = () => {
          if (document.querySelector("main article") === null) {
            requestAnimationFrame(watch);
            return;
          }
          bench.listAt = performance.now();
          requestAnimationFrame(() => (bench.paintedAt = performance.now()));
        };
        requestAnimationFrame(watch);
      });
    }
  };
}

// Scrolls main from top to bottom, one step per frame; resolves with the frame intervals in ms.
function scrollThrough() {
  return new Promise((resolve) => {
    const main = document.querySelector("main");
    main.scrollTop = 0;
    const height = main.scrollHeight - main.clientHeight;
    // A brisk wheel scroll of 120 px a frame, but never more than 1,500 frames.
    const step = Math.max(120, Math.ceil(height / 1500));
    const intervals = [];
    let last = null;
    const frame = (now) => {
      if (last !== null) intervals.push(now - last);
      last = now;
      if (main.scrollTop + main.clientHeight >= main.scrollHeight - 1) {
        resolve({ height, step, intervals });
        return;
      }
      main.scrollTop += step;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(() => requestAnimationFrame(frame));
  });
}

function frameStats(intervals) {
  const sorted = [...intervals].sort((a, b) => a - b);
  const pick = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const sum = intervals.reduce((a, b) => a + b, 0);
  return {
    frames: intervals.length,
    totalMs: sum,
    meanMs: sum / intervals.length,
    p95Ms: pick(0.95),
    worstMs: sorted[sorted.length - 1],
    over50Ms: intervals.filter((x) => x > 50).length,
  };
}

async function main() {
  const args = parseArgs(process.argv);
  const timeout = args.timeoutS * 1000;
  const browser = await chromium.launch({ executablePath: browserSetup.executablePath, args: browserSetup.args });
  try {
    const page = await browser.newPage({ viewport: browserSetup.viewport });
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    page.on("crash", () => errors.push("the page crashed"));
    await page.addInitScript(instrument);
    await page.goto(args.url);
    const choose = page.getByRole("button", { name: "Choose a folder…" });
    await choose.waitFor({ state: "visible", timeout: 30_000 });
    await page.waitForFunction(
      () => [...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "Choose a folder…" && !b.disabled),
    );
    await page.evaluate(() => {
      const button = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Choose a folder…");
      window.__kelvaBench.clickedAt = performance.now();
      button.click();
    });
    await page.waitForFunction(() => window.__kelvaBench.paintedAt !== null, null, { timeout, polling: 200 });

    const seen = await page.evaluate(() => {
      const b = window.__kelvaBench;
      const result = JSON.parse(b.doneData).payload.result;
      const articles = document.querySelectorAll("main article");
      const first = articles[0].getBoundingClientRect();
      return {
        clickToDoneMs: b.doneAt - b.clickedAt,
        doneToListMs: b.listAt - b.doneAt,
        doneToPaintedMs: b.paintedAt - b.doneAt,
        doneEventBytes: new TextEncoder().encode(b.doneData).length,
        groupsShown: result.groupsShown,
        groupsTotal: result.groupsTotal,
        filesScanned: result.filesScanned,
        fileRowsSent: result.groups.reduce((n, g) => n + g.files.length, 0),
        groupCards: articles.length,
        fileRowsShown: document.querySelectorAll("main article li").length,
        firstCardVisible: first.height > 0 && first.top < window.innerHeight,
        domNodes: document.getElementsByTagName("*").length,
      };
    });
    const out = { ...seen, errors };
    if (args.expectGroups && seen.groupCards !== args.expectGroups) {
      errors.push(`the page shows ${seen.groupCards} group cards, expected ${args.expectGroups}`);
    }
    if (args.scroll) {
      const scrolled = await page.evaluate(scrollThrough);
      out.scroll = { heightPx: scrolled.height, stepPx: scrolled.step, ...frameStats(scrolled.intervals) };
    }
    process.stdout.write(JSON.stringify(out) + "\n");
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  process.stderr.write(`page_metrics: ${error && error.stack ? error.stack : error}\n`);
  process.exit(1);
});
