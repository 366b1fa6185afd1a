import "./styles.css";

let greetInputEl: HTMLInputElement | null;
let greetMsgEl: HTMLElement | null;

// Calls a native command through the framework's invoke bridge, which the framework injects into
// every page before the page's own scripts run.
async function invoke<T>(cmd: string, args: Record<string, unknown> = {}, options?: unknown): Promise<T> {
  return window.__VIREO_INTERNALS__.invoke(cmd, args, options) as Promise<T>;
}

async function greet() {
  if (greetMsgEl && greetInputEl) {
    // The reply is shown as text, never parsed as markup.
    greetMsgEl.textContent = await invoke<string>("greet", { name: greetInputEl.value });
  }
}

window.addEventListener("DOMContentLoaded", () => {
  greetInputEl = document.querySelector("#greet-input");
  greetMsgEl = document.querySelector("#greet-msg");
  document.querySelector("#greet-form")?.addEventListener("submit", (e) => {
    e.preventDefault();
    greet();
  });
});
