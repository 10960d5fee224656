// Entry: mounts the root view on #app. In the Vite dev server without a shell, a stand-in shell is
// installed first; production builds drop that branch entirely.
import { mount } from "svelte";
import "./app.css";
import RootView from "./components/RootView.svelte";

function start() {
  mount(RootView, { target: document.getElementById("app")! });
}

if (import.meta.env.DEV && !window.kelvaShell) {
  import("./dev/demoShell").then(({ installDemoShell }) => {
    installDemoShell();
    start();
  });
} else {
  start();
}
