// Every text colour of the theme must stay readable on the surfaces it is drawn on: WCAG's 4.5:1
// for normal text, in the light and in the dark appearance.
import { describe, expect, it } from "vitest";
import css from "./app.css?raw";

/** The colour variables of the first :root block inside text. */
function variables(text: string): Record<string, string> {
  const block = text.match(/:root\s*\{([^}]*)\}/)![1];
  return Object.fromEntries(
    [...block.matchAll(/--([\w-]+):\s*(#[0-9a-f]{6})\s*;/gi)].map((m) => [m[1], m[2]]),
  );
}

function luminance(hex: string): number {
  const channels = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255);
  const [r, g, b] = channels.map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

function contrast(a: string, b: string): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

const light = variables(css);
const dark = { ...light, ...variables(css.slice(css.indexOf("prefers-color-scheme: dark"))) };

// Text colour, surface colour: every pairing the interface draws text in.
const PAIRS: [string, string][] = [
  ...["ink", "ink-soft", "ink-faint"].flatMap((text) =>
    ["paper", "card", "card-sunken"].map((surface): [string, string] => [text, surface]),
  ),
  ["keep", "keep-bg"],
  ["copy", "copy-bg"],
  ["review", "review-bg"],
  ["link", "link-bg"],
  ["keep", "card"],
  ["danger", "card"],
  ["review", "card"],
];

describe.each([
  ["light", light],
  ["dark", dark],
])("the %s theme", (_name, theme) => {
  it.each(PAIRS)("draws --%s on --%s at 4.5:1 or more", (text, surface) => {
    expect(theme[text]).toBeDefined();
    expect(contrast(theme[text], theme[surface])).toBeGreaterThanOrEqual(4.5);
  });
});
