// The page side of the shell, injected at document start into pages of the
// packed interface only. It offers `window.webshell`:
//   call(name, ...args) -> Promise        name is "service.operation"
//   on(event, callback) -> unsubscribe    callback(data), one value per event
//   window.minimise() / toggleMaximise() / isMaximised() / quit()
// and turns presses on elements styled `--webshell-drag: drag` into window
// moves (a double click toggles maximise).
(() => {
  "use strict";
  if (window.webshell) {
    return;
  }
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.external;
  if (!channel) {
    return;
  }

  const send = (name, args) => channel.postMessage(JSON.stringify({ name, args }));

  const call = (name, ...args) => {
    if (typeof name !== "string" || name === "") {
      return Promise.reject(new Error("webshell: an operation name is required"));
    }
    return Promise.resolve(send(name, args)).then((answer) => {
      const reply = JSON.parse(answer);
      if (Object.prototype.hasOwnProperty.call(reply, "error")) {
        throw new Error(reply.error);
      }
      return reply.value;
    });
  };

  const listeners = new Map();
  const on = (event, callback) => {
    if (typeof callback !== "function") {
      throw new TypeError("webshell.on: callback must be a function");
    }
    let set = listeners.get(event);
    if (!set) {
      set = new Set();
      listeners.set(event, set);
    }
    // Wrap so the same function subscribed twice gets two independent subscriptions.
    const entry = { callback };
    set.add(entry);
    return () => {
      set.delete(entry);
    };
  };

  const deliver = (batch) => {
    for (const [event, data] of batch) {
      const set = listeners.get(event);
      if (!set) {
        continue;
      }
      for (const entry of [...set]) {
        try {
          entry.callback(data);
        } catch (err) {
          // One failing listener must not starve the others or later events.
          console.error("[webshell] listener for " + event + " failed", err);
        }
      }
    }
  };
  Object.defineProperty(window, "__webshellDeliver", { value: deliver, writable: false, configurable: false });

  const windowOps = Object.freeze({
    minimise: () => call("webshell.window.minimise"),
    toggleMaximise: () => call("webshell.window.toggleMaximise"),
    isMaximised: () => call("webshell.window.isMaximised"),
    quit: () => call("webshell.window.quit"),
  });

  Object.defineProperty(window, "webshell", {
    value: Object.freeze({ call, on, window: windowOps }),
    writable: false,
    configurable: false,
  });

  // Drag regions. The custom property inherits, so the pressed element's
  // computed value already tells whether it sits inside a drag region and not
  // inside a no-drag one. The move starts on the first motion with the button
  // held, which leaves plain clicks and double clicks to the page.
  const inDragRegion = (target) => {
    if (!(target instanceof Element)) {
      return false;
    }
    return getComputedStyle(target).getPropertyValue("--webshell-drag").trim() === "drag";
  };
  let pressed = false;
  window.addEventListener(
    "mousedown",
    (e) => {
      pressed = e.button === 0 && e.detail === 1 && inDragRegion(e.target);
    },
    true,
  );
  window.addEventListener(
    "mousemove",
    (e) => {
      if (pressed && (e.buttons & 1) === 1) {
        pressed = false;
        send("webshell.window.startDrag", []);
      }
    },
    true,
  );
  window.addEventListener("mouseup", () => (pressed = false), true);
  // Resize handles: a frameless window has no border to grab, so thin strips
  // along the edges and corners start a native resize. They hide while the
  // window is maximised.
  const edges = [
    ["north", "top:0;left:8px;right:8px;height:4px", "ns-resize"],
    ["south", "bottom:0;left:8px;right:8px;height:4px", "ns-resize"],
    ["west", "left:0;top:8px;bottom:8px;width:4px", "ew-resize"],
    ["east", "right:0;top:8px;bottom:8px;width:4px", "ew-resize"],
    ["north-west", "top:0;left:0;width:8px;height:8px", "nwse-resize"],
    ["north-east", "top:0;right:0;width:8px;height:8px", "nesw-resize"],
    ["south-west", "bottom:0;left:0;width:8px;height:8px", "nesw-resize"],
    ["south-east", "bottom:0;right:0;width:8px;height:8px", "nwse-resize"],
  ];
  const handles = edges.map(([edge, place, cursor]) => {
    const el = document.createElement("div");
    el.setAttribute("aria-hidden", "true");
    el.dataset.webshellResize = edge;
    el.style.cssText = `position:fixed;${place};cursor:${cursor};z-index:2147483647;background:transparent`;
    el.addEventListener("mousedown", (e) => {
      if (e.button === 0) {
        e.preventDefault();
        e.stopPropagation();
        send("webshell.window.startResize", [edge]);
      }
    });
    return el;
  });
  const showHandles = (visible) => {
    for (const el of handles) {
      el.style.display = visible ? "block" : "none";
    }
  };
  const mountHandles = () => {
    for (const el of handles) {
      document.documentElement.appendChild(el);
    }
    call("webshell.window.isMaximised").then((max) => showHandles(!max), () => {});
  };
  on("window:maximise", () => showHandles(false));
  on("window:unmaximise", () => showHandles(true));
  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", mountHandles, { once: true });
  } else {
    mountHandles();
  }

  window.addEventListener(
    "dblclick",
    (e) => {
      if (e.button === 0 && inDragRegion(e.target)) {
        send("webshell.window.toggleMaximise", []);
      }
    },
    true,
  );
})();
