// Draws the monogram picture: two glowing documents made of dots on a transparent 703 × 800
// canvas, the rear one dissolving into particles on its left. Writes src/assets/monogram.svg.
// The picture is deterministic (seeded), so running this again gives the same file.
import { writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

const WIDTH = 703;
const HEIGHT = 800;

// Small seeded generator (mulberry32) so the particles land in the same places every run.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const rand = random(2611);

// Evenly spaced points along a polyline.
function along(points, step) {
  const out = [];
  for (let i = 0; i < points.length - 1; i++) {
    const [x1, y1] = points[i];
    const [x2, y2] = points[i + 1];
    const length = Math.hypot(x2 - x1, y2 - y1);
    const n = Math.max(1, Math.round(length / step));
    for (let k = 0; k < n; k++) out.push([x1 + ((x2 - x1) * k) / n, y1 + ((y2 - y1) * k) / n]);
  }
  return out;
}

// The dots of one document: outline with a folded corner, the fold, and lines of "text".
function documentDots(x, y, w, h, fold) {
  const outline = along(
    [
      [x, y],
      [x + w - fold, y],
      [x + w, y + fold],
      [x + w, y + h],
      [x, y + h],
      [x, y],
    ],
    22,
  ).map(([px, py]) => ({ x: px, y: py, r: 6.5 }));
  const crease = along(
    [
      [x + w - fold, y],
      [x + w - fold, y + fold],
      [x + w, y + fold],
    ],
    20,
  ).map(([px, py]) => ({ x: px, y: py, r: 4.5 }));
  const lines = [];
  const lengths = [0.55, 0.78, 0.7, 0.82, 0.4, 0.76, 0.66, 0.8, 0.5];
  lengths.forEach((share, i) => {
    const ly = y + fold + 40 + i * ((h - fold - 90) / (lengths.length - 1));
    const end = x + 40 + (w - 80) * share;
    for (let lx = x + 40; lx <= end; lx += 19) lines.push({ x: lx, y: ly, r: 4.2 });
  });
  return [...outline, ...crease, ...lines];
}

// Dots towards the rear document's left edge drift left, shrink and fade; loose particles follow.
function dissolve(dots, left, width) {
  const kept = [];
  for (const dot of dots) {
    const t = (dot.x - left) / width;
    const strength = Math.max(0, Math.min(1, (0.5 - t) / 0.5));
    if (rand() < strength * 0.85) {
      kept.push({
        x: dot.x - (20 + rand() * 150) * strength,
        y: dot.y + (rand() - 0.5) * 70 * strength,
        r: dot.r * (0.35 + 0.6 * (1 - strength) * rand() + 0.2),
        o: 0.25 + 0.6 * (1 - strength) * rand(),
      });
    } else {
      kept.push({ ...dot, o: 1 - strength * 0.4 });
    }
  }
  for (let i = 0; i < 150; i++) {
    const spread = rand();
    kept.push({
      x: left - 10 - spread * 110 + rand() * 40,
      y: 90 + rand() * 500,
      r: 1.5 + rand() * 4 * (1 - spread * 0.6),
      o: 0.15 + 0.55 * (1 - spread) * rand(),
    });
  }
  return kept;
}

const fmt = (n) => Number(n.toFixed(1));
const circles = (dots) =>
  dots
    .map((d) => {
      const opacity = d.o === undefined || d.o >= 0.99 ? "" : ` opacity="${fmt(d.o)}"`;
      return `<circle cx="${fmt(d.x)}" cy="${fmt(d.y)}" r="${fmt(d.r)}"${opacity}/>`;
    })
    .join("");

const rearLeft = 150;
const front = { x: 300, y: 250, w: 340, h: 480 };
// The front document hides what lies behind it.
const hidden = (d) =>
  d.x > front.x - 12 &&
  d.x < front.x + front.w + 12 &&
  d.y > front.y - 12 &&
  d.y < front.y + front.h + 12;
const rear = dissolve(documentDots(rearLeft, 60, 340, 470, 80), rearLeft, 340).filter(
  (d) => !hidden(d),
);
const frontDots = documentDots(front.x, front.y, front.w, front.h, 80);

const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${WIDTH}" height="${HEIGHT}" viewBox="0 0 ${WIDTH} ${HEIGHT}">
<defs>
<linearGradient id="spectrum" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="${WIDTH}" y2="${HEIGHT}">
<stop offset="0" stop-color="#22c7e0"/><stop offset="0.4" stop-color="#3b5bff"/><stop offset="0.7" stop-color="#7a3fe0"/><stop offset="1" stop-color="#e0489f"/>
</linearGradient>
<filter id="glow" x="-20%" y="-20%" width="140%" height="140%">
<feGaussianBlur in="SourceGraphic" stdDeviation="9" result="blur"/>
<feMerge><feMergeNode in="blur"/><feMergeNode in="blur"/><feMergeNode in="SourceGraphic"/></feMerge>
</filter>
</defs>
<g fill="url(#spectrum)" filter="url(#glow)">
<g opacity="0.6">${circles(rear)}</g>
<g>${circles(frontDots)}</g>
</g>
</svg>
`;

writeFileSync(fileURLToPath(new URL("../src/assets/monogram.svg", import.meta.url)), svg);
