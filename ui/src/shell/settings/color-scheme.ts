// The desktop's light or dark preference, read through the web view's media query.
// Only the DOM access lives here; deciding which look is in force belongs to the settings store.

export interface ColorSchemeSource {
  prefersDark(): boolean;
  /** Calls the listener with every later change of the preference; returns the unsubscribe. */
  subscribe(listener: (prefersDark: boolean) => void): () => void;
}

export function mediaColorScheme(view: Pick<Window, "matchMedia"> = window): ColorSchemeSource {
  const query = view.matchMedia("(prefers-color-scheme: dark)");
  return {
    prefersDark: () => query.matches,
    subscribe(listener) {
      const onChange = (event: MediaQueryListEvent) => listener(event.matches);
      query.addEventListener("change", onChange);
      return () => query.removeEventListener("change", onChange);
    },
  };
}
