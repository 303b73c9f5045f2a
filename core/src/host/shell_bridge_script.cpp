/*
 * Builds the bridge script for one window by copying a fixed JavaScript template and writing that
 * window's token over the one placeholder the template holds.
 */
#include "host/shell_bridge_script.hpp"

namespace veloran {
namespace {

// Commands travel as fetch POSTs to the internal origin (so byte results arrive as an
// ArrayBuffer); the reads of samples and files, and the saves of large texts, through the
// web-process extension when it is loaded. Window operations and events travel as script messages,
// which keep their order. At most one binary argument is sent as raw bytes beside the JSON text.
// Only the top-level page gets the bridge; the host refuses window operations without its token.
constexpr const char* token_placeholder = "@BRIDGE_TOKEN@";
// The script stops early when __veloran already exists, the page is not on the veloran: scheme, it
// runs inside a frame, or the veloranShell handler is absent. A raw argument makes the fetch body
// a 4-byte little-endian JSON length, then the JSON, then the bytes, with the key sent in ?raw=.
// For example, 10 JSON bytes and 100 raw ones give a 114-byte body whose raw part starts at offset
// 14. That key's JSON value is null, and any later binary argument goes as an array of byte
// numbers. A non-ok answer throws its body text; octet-stream answers arrive as an ArrayBuffer,
// others as parsed JSON.
constexpr const char* script_template = R"JS(
(() => {
  "use strict";
  if (window.__veloran || location.protocol !== "veloran:" || window.top !== window) return;
  const token = "@BRIDGE_TOKEN@";
  const channel = window.webkit && window.webkit.messageHandlers.veloranShell;
  if (!channel) return;
  // Commands whose bytes the web-process extension carries as shared memory, when it is loaded:
  // the answers of reads, the raw argument of saves.
  const fastInvoke = typeof window.__veloranFastInvoke === "function" ? window.__veloranFastInvoke : null;
  delete window.__veloranFastInvoke;
  const fastCommands = new Set(["read_wav_sample_range_f32", "read_audio_file", "save_csv_file"]);
  const listeners = new Map();
  let nextListenerId = 1;

  const isBinary = (value) => value instanceof ArrayBuffer || ArrayBuffer.isView(value);
  const toBytes = (value) =>
    value instanceof ArrayBuffer
      ? new Uint8Array(value)
      : new Uint8Array(value.buffer, value.byteOffset, value.byteLength);

  // The JSON-able arguments, and the first binary one apart as bytes.
  function splitArguments(args) {
    const plain = {};
    let rawKey = null;
    let raw = null;
    for (const [key, value] of Object.entries(args || {})) {
      if (isBinary(value) && rawKey === null) {
        rawKey = key;
        raw = toBytes(value);
        plain[key] = null;
      } else {
        plain[key] = isBinary(value) ? Array.from(toBytes(value)) : value;
      }
    }
    return { plain, rawKey, raw };
  }

  function invokeFast(command, args) {
    const { plain, rawKey, raw } = splitArguments(args);
    return new Promise((resolve, reject) =>
      fastInvoke(token, command, JSON.stringify(plain), rawKey || "", raw, resolve, (text) =>
        reject(new Error(text)),
      ),
    );
  }

  async function invoke(command, args) {
    if (fastInvoke !== null && fastCommands.has(command)) return invokeFast(command, args);
    const { plain, rawKey, raw } = splitArguments(args);
    const json = new TextEncoder().encode(JSON.stringify(plain));
    let url = "/__veloran/invoke/" + encodeURIComponent(command);
    let body = json;
    if (rawKey !== null) {
      url += "?raw=" + encodeURIComponent(rawKey);
      body = new Uint8Array(4 + json.length + raw.length);
      new DataView(body.buffer).setUint32(0, json.length, true);
      body.set(json, 4);
      body.set(raw, 4 + json.length);
    }
    const response = await fetch(url, { method: "POST", body });
    const type = response.headers.get("Content-Type") || "";
    if (!response.ok) throw new Error(await response.text());
    if (type.startsWith("application/octet-stream")) return await response.arrayBuffer();
    return await response.json();
  }

  async function shell(operation, args) {
    // Sent as JSON text: WebKit converts a posted object value by value, which costs tens of
    // milliseconds for an event carrying a few hundred records, and a string costs nothing.
    const answer = await channel.postMessage(JSON.stringify({ operation, args: args || {}, token }));
    if (answer && typeof answer === "object" && "error" in answer) throw new Error(answer.error);
    return answer ? answer.value : null;
  }

  function listen(name, handler) {
    const id = nextListenerId++;
    if (!listeners.has(name)) listeners.set(name, new Map());
    listeners.get(name).set(id, handler);
    return id;
  }

  function unlisten(name, id) {
    const byId = listeners.get(name);
    if (byId) byId.delete(id);
  }

  function deliver(name, payload) {
    const byId = listeners.get(name);
    if (!byId) return;
    for (const handler of Array.from(byId.values())) {
      try {
        handler({ event: name, payload });
      } catch (error) {
        console.error("An event listener failed.", error);
      }
    }
  }

  Object.defineProperty(window, "__veloran", {
    value: Object.freeze({
      invoke,
      shell,
      listen,
      unlisten,
      emit: (name, payload) => shell("emit", { name, payload: payload === undefined ? null : payload }),
      deliver,
    }),
    writable: false,
    configurable: false,
  });
})();
)JS";

}  // namespace

// The token is placed unescaped between double quotes in the JavaScript, so it must be text that
// needs no escaping inside such a literal.
std::string shell_bridge_script_with_token(const std::string& token) {
  // Each call copies the template, so every window gets its own script; in it the extension's
  // function is read and then deleted from window, and __veloran is frozen and not configurable,
  // so later page code can neither reach that function nor replace the bridge.
  std::string script = script_template;
  const std::string placeholder = token_placeholder;
  // The template holds the placeholder once, so one find and one replace over its length suffice.
  script.replace(script.find(placeholder), placeholder.size(), token);
  return script;
}

}  // namespace veloran
