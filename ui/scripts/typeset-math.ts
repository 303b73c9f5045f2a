// A build step for the manual's pages: TeX between \( \) (inline) or \[ \] (display) becomes
// MathML, which the web view draws natively, so no formula renderer ships or runs in the page.
// A formula that does not parse fails the build; text outside the delimiters is left alone.

import temml from "temml";
import type { Plugin } from "vite";

const FORMULA = /\\\((.+?)\\\)|\\\[(.+?)\\\]/gs;

function unescapeHtml(text: string): string {
  return text.replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&amp;/g, "&");
}

export function typesetFormulas(html: string): string {
  return html.replace(FORMULA, (_, inline: string | undefined, display: string | undefined) =>
    temml.renderToString(unescapeHtml(inline ?? display ?? ""), {
      displayMode: display !== undefined,
      throwOnError: true,
    }),
  );
}

/** Typesets the formulas of every page whose address starts with `prefix`. */
export function typesetMathPlugin(prefix: string): Plugin {
  return {
    name: "veloran-typeset-math",
    transformIndexHtml: {
      order: "pre",
      handler: (html, context) => (context.path.startsWith(prefix) ? typesetFormulas(html) : html),
    },
  };
}
