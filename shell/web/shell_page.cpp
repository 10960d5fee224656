/*
 * Builds the page the loopback server sends. shellScript returns the browser-side bridge source as
 * one constant string. withShellScript copies an HTML page with a classic script tag for that
 * bridge placed ahead of the page's own module code. Neither function keeps state; the server
 * serves the first at kShellScriptPath and the second in place of the front end's index.
 */
#include "shell/web/shell_page.h"

namespace kelva {

std::string_view shellScript() {
  // The returned view points into a string literal, so it stays valid for the whole run and every
  // call gives the same text; the raw-string end marker )js" must not occur inside the script.
  return R"js(// kelva's bridge in a browser, installed by the loopback server before the page's own code.
(() => {
  "use strict";

  // The token arrived in the address once; the cookie carries it from now on.
  if (new URLSearchParams(location.search).has("token")) {
    history.replaceState(history.state, "", location.pathname + location.hash);
  }

  const subscribers = new Map(); // event name -> callbacks, in the order they subscribed
  const stream = new EventSource("/bridge/events");
  stream.onmessage = (message) => {
    let event;
    try {
      event = JSON.parse(message.data);
    } catch {
      return;
    }
    for (const callback of subscribers.get(event.event) ?? []) {
      try {
        callback(event.payload);
      } catch (error) {
        console.error(error);
      }
    }
  };
  // Calls wait until the stream is open, so none of the events their work causes can be missed.
  const streamOpen = new Promise((resolve) => {
    stream.addEventListener("open", resolve, { once: true });
    stream.addEventListener("error", resolve, { once: true });
  });

  const post = (path, body) =>
    fetch(path, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
  const errorText = (error) =>
    typeof error === "string" ? error : String(error && error.message ? error.message : error);

  let nextId = 1;
  window.kelvaShell = {
    // Resolves with the method's result; rejects with its error text, a plain string.
    callBound(method, args) {
      const call = { id: nextId++, method, args: args ?? [] };
      return streamOpen
        .then(() => post("/bridge/call", call))
        .then(async (response) => {
          if (!response.ok) throw `${response.status} ${await response.text()}`.trim();
          return response.json();
        })
        .then((reply) => {
          if (typeof reply.error === "string" && reply.error !== "") throw reply.error;
          return reply.result;
        })
        .catch((error) => {
          throw errorText(error);
        });
    },
    // callback(payload) runs for every later event named name, for the life of the page.
    onEvent(name, callback) {
      if (!subscribers.has(name)) subscribers.set(name, []);
      subscribers.get(name).push(callback);
    },
    // The browser is this shell's system: web links open in a new tab, other schemes nowhere.
    // The server hears of every link; nothing comes back and failures are not reported.
    openSystemLink(url) {
      post("/bridge/open", { url: String(url) }).catch(() => {});
      if (/^https?:/i.test(String(url))) window.open(String(url), "_blank", "noopener,noreferrer");
    },
  };
})();
)js";
}

std::string withShellScript(std::string_view html) {
  // The insertion point is taken in this order: the first occurrence of the exact text <script
  // type="module", else the first </head>, else offset 0.
  size_t at = html.find("<script type=\"module\"");
  if (at == std::string_view::npos) at = html.find("</head>");
  if (at == std::string_view::npos) at = 0;
  // The tag gets a line of its own, indented like the one it is put before.
  size_t lineStart = html.rfind('\n', at == 0 ? 0 : at - 1);
  // Example: for "<head>\n  <script type=\"module\">", at is 9 and the newline before it is at 6,
  // so lineStart is 7 and the indent is the two spaces at 7 and 8.
  lineStart = lineStart == std::string_view::npos || at == 0 ? 0 : lineStart + 1;
  std::string_view indent = html.substr(lineStart, at - lineStart);
  // If anything but blanks comes before the tag on its line, as in "<head><script
  // type=\"module\">", no indent is copied and the original tag moves to column zero.
  if (indent.find_first_not_of(" \t") != std::string_view::npos) indent = {};

  // The prefix already ends with the original indent, so the new tag takes that indent, and the
  // copied indent is put back before the original tag on its new line.
  std::string page(html.substr(0, at));
  page += "<script src=\"";
  page += kShellScriptPath;
  page += "\"></script>\n";
  page += indent;
  page += html.substr(at);
  return page;
}

}  // namespace kelva
