#include "shell/gtk/bridge_script.h"

namespace kelva {

// Kept in step with kCallHandler and kOpenLinkHandler. A reply settles the promise of the call
// with its id; an event goes to every callback registered for its name, and a callback that throws
// does not keep the others from hearing it.
const char kBridgeScript[] = R"JS(
(() => {
  "use strict";
  if (window.kelvaShell) return;
  const handlers = window.webkit.messageHandlers;
  const pending = new Map();
  const listeners = new Map();
  let lastId = 0;

  const settle = (reply) => {
    const call = pending.get(reply.id);
    if (!call) return;
    pending.delete(reply.id);
    if ("error" in reply) call.reject(String(reply.error));
    else call.resolve(reply.result);
  };

  const dispatch = (message) => {
    for (const callback of listeners.get(message.event) ?? []) {
      try {
        callback(message.payload);
      } catch (error) {
        console.error(error);
      }
    }
  };

  const shell = {
    callBound(method, args) {
      return new Promise((resolve, reject) => {
        const id = ++lastId;
        let text;
        try {
          text = JSON.stringify({ id, method: String(method), args: args === undefined ? [] : args });
        } catch (error) {
          reject(String(error && error.message ? error.message : error));
          return;
        }
        pending.set(id, { resolve, reject });
        handlers.kelva.postMessage(text);
      });
    },
    onEvent(name, callback) {
      if (typeof callback !== "function") return;
      const key = String(name);
      if (!listeners.has(key)) listeners.set(key, []);
      listeners.get(key).push(callback);
    },
    openSystemLink(url) {
      handlers.kelvaOpenLink.postMessage(String(url));
    },
    deliver(messages) {
      for (const message of messages) {
        if ("event" in message) dispatch(message);
        else settle(message);
      }
    },
  };
  Object.defineProperty(window, "kelvaShell", { value: Object.freeze(shell), enumerable: true });
})();
)JS";

}  // namespace kelva
