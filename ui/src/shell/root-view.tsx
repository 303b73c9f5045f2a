// Chooses which window this page is: the analysis table, the power spectrum or the main window.
import { useEffect, useState } from "react";
import { getAppVersion, setWindowTitle } from "../platform/windows";

export type RootViewKind = "main" | "powerSpectrum" | "analysisTable";

export function rootViewFromQuery(search: string): RootViewKind {
  const query = new URLSearchParams(search);
  if (query.has("analysisTable")) return "analysisTable";
  if (query.has("powerSpectrum")) return "powerSpectrum";
  return "main";
}

function MainWindow() {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    getAppVersion()
      .then((reported) => {
        setVersion(reported);
        return setWindowTitle(`Veloran (${reported})`);
      })
      .catch((error: unknown) => console.error("Unable to read the application version.", error));
  }, []);
  return (
    <main className="main-window" data-view="main">
      <h1>Veloran</h1>
      {version && <p className="version">{version}</p>}
    </main>
  );
}

export function RootView({ kind }: { kind: RootViewKind }) {
  if (kind === "analysisTable") return <main data-view="analysisTable" />;
  if (kind === "powerSpectrum") return <main data-view="powerSpectrum" />;
  return <MainWindow />;
}
