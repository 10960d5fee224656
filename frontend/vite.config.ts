import { svelte } from "@sveltejs/vite-plugin-svelte";
import { svelteTesting } from "@testing-library/svelte/vite";
import type { Plugin, ProxyOptions } from "vite";
import { defineConfig } from "vitest/config";

// `KELVA_WEB_URL=<the URL kelva-web printed> npx vite` runs the dev server against the real
// service: the bridge routes are proxied to kelva-web with its token, and its bridge script is
// loaded before the page's own. Without it, the dev server installs a stand-in shell instead.
const kelvaWeb = process.env.KELVA_WEB_URL ? new URL(process.env.KELVA_WEB_URL) : null;

function kelvaWebProxy(url: URL): Record<string, ProxyOptions> {
  const route: ProxyOptions = {
    target: url.origin,
    changeOrigin: true,
    headers: { "X-Kelva-Token": url.searchParams.get("token") ?? "" },
  };
  return { "/bridge": route, "/kelva-shell.js": route };
}

const loadShellScript: Plugin = {
  name: "kelva-web-shell-script",
  apply: "serve",
  transformIndexHtml: () => [
    { tag: "script", attrs: { src: "/kelva-shell.js" }, injectTo: "head-prepend" },
  ],
};

export default defineConfig({
  plugins: [svelte(), svelteTesting(), ...(kelvaWeb ? [loadShellScript] : [])],
  server: kelvaWeb ? { proxy: kelvaWebProxy(kelvaWeb) } : {},
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // The picture must stay a file under assets/, never be inlined into the script.
    assetsInlineLimit: 0,
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.ts"],
    setupFiles: ["src/test/setup.ts"],
    // The theme test reads the stylesheet's text; every other style sheet stays out of the tests.
    css: { include: [/app\.css\?raw$/] },
  },
});
