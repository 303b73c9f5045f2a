// The one page of every window: picks its root view from the address's query.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { RootView, rootViewFromQuery } from "./shell/root-view";

const container = document.getElementById("root");
if (container) {
  createRoot(container).render(
    <StrictMode>
      <RootView kind={rootViewFromQuery(window.location.search)} />
    </StrictMode>,
  );
}
