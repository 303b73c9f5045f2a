// Gives the end-to-end tests a handle on a page's window controllers. Only a web view driven by
// WebDriver reports `navigator.webdriver`; in ordinary use nothing is exposed.

declare global {
  interface Window {
    __veloranAutomation?: Readonly<Record<string, unknown>>;
  }
}

export function exposeForAutomation(handles: Readonly<Record<string, unknown>>): void {
  if (typeof navigator !== "undefined" && navigator.webdriver) {
    window.__veloranAutomation = handles;
  }
}
