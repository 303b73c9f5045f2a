// Figure export end to end in the real executable: the "Save canvas" dialog opened from the File
// menu saves the displayed graphs through the save dialog (the fake portal answers it), and the
// files are read back by independent readers (Pillow, Python's XML parser): size, density,
// dark title text, palette colours, panel order, and the SVG's embedded bitmap. A cancelled
// save dialog leaves the dialog open, no file and no error. Ctrl+P prints the window's graphs
// through the print portal (the fake one prints to a file), and the PDF is read with poppler's
// tools and Pillow: every graph whole at the page's width, with the pixels shown on screen.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { inPage, launch, openInMainWindow } from "./app.mjs";
import { FakePortal, fileUri } from "./fake-portal.mjs";
import { noiseRecording } from "./wav-fixtures.mjs";
import { click, pressWithCtrl } from "./webdriver.mjs";

const folder = mkdtempSync(path.join(tmpdir(), "veloran-figure-"));

const menuTitle = (name) =>
  `//*[@role='menubar' and @aria-label='Main menu']/*/*[@role='menuitem' and normalize-space()='${name}']`;
const menuItem = (menu, name) =>
  `//*[@role='menu' and @aria-label='${menu}']/*/*[@role='menuitem' and @aria-label='${name}']`;
const dialogXPath = "//*[@role='dialog' and @aria-labelledby='figure-export-title']";
const button = (name) => `${dialogXPath}//button[normalize-space()='${name}']`;

// Reads an image with Pillow: its size and density, the dark pixels of the first title band's
// title, the saturated share of each panel's graph area, and the saturated pixels of each title
// band (only a spectrogram's band holds the coloured dB legend). Panel boxes come in pixels.
const IMAGE_SCRIPT = String.raw`
import json, sys
from PIL import Image
path, boxes = sys.argv[1], json.loads(sys.argv[2])
with Image.open(path) as image:
    image.load()
    rgb = image.convert("RGB")
    width, height = rgb.size
    pixels = rgb.load()
    def count(x0, y0, x1, y1, keep):
        n = 0
        for y in range(max(0, y0), min(height, y1)):
            for x in range(max(0, x0), min(width, x1), 2):
                if keep(pixels[x, y]):
                    n += 1
        return n
    saturated = lambda p: max(p) - min(p) > 100
    dark = lambda p: sum(p) < 330
    panels = []
    for box in boxes:
        area = (box["graph"][2] - box["graph"][0]) * (box["graph"][3] - box["graph"][1]) / 2
        panels.append({
            "legendPixels": count(*box["title"], saturated),
            "graphSaturated": round(count(*box["graph"], saturated) / max(1, area), 3),
        })
    dpi = image.info.get("dpi")
    print(json.dumps({
        "format": image.format,
        "size": [width, height],
        "dpi": [round(float(d)) for d in dpi] if dpi else None,
        "titleText": count(*boxes[0]["titleText"], dark) if boxes else 0,
        "panels": panels,
    }))
`;

// The SVG as an XML parser reads it, and its embedded image as Pillow reads it.
const SVG_SCRIPT = String.raw`
import base64, io, json, sys
import xml.etree.ElementTree as ET
from PIL import Image
root = ET.parse(sys.argv[1]).getroot()
children = list(root)
href = children[0].get("href")
payload = base64.b64decode(href.split(",", 1)[1])
with Image.open(io.BytesIO(payload)) as image:
    embedded = {"format": image.format, "size": list(image.size)}
print(json.dumps({
    "tag": root.tag,
    "size": [root.get("width"), root.get("height")],
    "viewBox": root.get("viewBox"),
    "children": [(c.tag, c.get("width"), c.get("height")) for c in children],
    "embedded": embedded,
}))
`;

// The images a PDF places, as poppler extracts them and Pillow reads them: each image's share of
// near-black pixels and its number of distinct colours; and each page rendered at 36 DPI, with
// its share of near-black pixels.
const PDF_SCRIPT = String.raw`
import glob, json, os, subprocess, sys, tempfile
from PIL import Image
pdf = sys.argv[1]
def tones(path):
    with Image.open(path) as image:
        pixels = list(image.convert("RGB").getdata())
    dark = sum(1 for p in pixels if sum(p) < 90)
    return {"darkShare": round(dark / max(1, len(pixels)), 3), "colours": len(set(pixels))}
with tempfile.TemporaryDirectory() as folder:
    subprocess.run(["pdfimages", "-png", pdf, os.path.join(folder, "image")], check=True)
    subprocess.run(["pdftoppm", "-r", "36", "-png", pdf, os.path.join(folder, "page")], check=True)
    listed = subprocess.run(["pdfimages", "-list", pdf], check=True, capture_output=True, text=True)
    # Soft masks (transparency) are extracted too; only the images themselves count.
    kept = [int(row.split()[1]) for row in listed.stdout.splitlines()[2:] if row.split()[2:3] == ["image"]]
    images = [tones(os.path.join(folder, "image-%03d.png" % n)) for n in kept]
    pages = [tones(path)["darkShare"] for path in sorted(glob.glob(os.path.join(folder, "page-*.png")))]
print(json.dumps({"images": images, "pageDarkShares": pages}))
`;

function readImage(file, boxes) {
  return JSON.parse(
    execFileSync("/usr/bin/python3", ["-c", IMAGE_SCRIPT, file, JSON.stringify(boxes)], {
      encoding: "utf8",
    }),
  );
}

/** The pHYs chunk's densities and unit, read from the PNG's bytes. */
function pngDensity(file) {
  const bytes = readFileSync(file);
  const at = bytes.indexOf(Buffer.from("pHYs"));
  if (at < 0) return null;
  return [bytes.readUInt32BE(at + 4), bytes.readUInt32BE(at + 8), bytes[at + 12]];
}

/**
 * The pages of a PDF as poppler reads them: each page's width and the width and height its images
 * take on it, in points.
 */
function printedPages(pdf) {
  const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
  const [, pageWidth] = /^Page size:\s+([\d.]+) x/m.exec(info);
  const count = Number(/^Pages:\s+(\d+)/m.exec(info)[1]);
  const pages = Array.from({ length: count }, () => ({
    width: Number(pageWidth),
    images: [],
  }));
  // pdfimages -list: page, num, type, width, height, color, comp, bpc, enc, interp, object, id,
  // x-ppi, y-ppi, ...; the placed width is the pixel width at that resolution.
  const rows = execFileSync("pdfimages", ["-list", pdf], { encoding: "utf8" })
    .split("\n")
    .slice(2)
    .filter((line) => line.trim() !== "");
  for (const row of rows) {
    const column = row.trim().split(/\s+/);
    if (column[2] !== "image") continue;
    pages[Number(column[0]) - 1].images.push({
      width: (Number(column[3]) / Number(column[12])) * 72,
      height: (Number(column[4]) / Number(column[13])) * 72,
      pixels: [Number(column[3]), Number(column[4])],
    });
  }
  return pages;
}

/**
 * Where each panel's bands and graph area land in a W × H figure of graphs displayed at these
 * sizes: the width sets the scale, the graphs share the rest of the height by their own heights.
 */
function panelBoxes(sizes, width, height) {
  const naturalWidth = Math.max(...sizes.map((s) => 82 + s.width + 10));
  const bands = sizes.length * 64;
  const scale = Math.min(width / naturalWidth, height / (bands + sizes.length));
  const shared = height / scale - bands;
  const total = sizes.reduce((sum, s) => sum + s.height, 0);
  let top = 0;
  return sizes.map((s) => {
    const graph = (shared * s.height) / total;
    const px = (v) => Math.round(v * scale);
    // Inset by a few units so that frames, ticks and rounding stay out of the counts.
    const box = {
      title: [0, px(top + 2), width, px(top + 34)],
      titleText: [px(12), px(top + 8), px(160), px(top + 26)],
      graph: [px(86), px(top + 40), width - px(14), px(top + 36 + graph - 4)],
    };
    top += 64 + graph;
    return box;
  });
}

describe("figure export", () => {
  let portal;
  let app;
  let driver;

  const displayedSizes = () =>
    driver.execute(
      `return Array.from(document.querySelectorAll('canvas.panel-canvas'), (c) =>
         ({ panel: c.dataset.panel, channel: c.dataset.channel, width: c.clientWidth, height: c.clientHeight }));`,
    );
  const dialogOpen = () =>
    driver.execute(
      `return document.querySelector('[aria-labelledby="figure-export-title"]') !== null;`,
    );
  const field = (label) =>
    driver.execute(
      `const label = Array.from(document.querySelectorAll('[role=dialog] label'))
         .find((l) => l.textContent.trim().startsWith(arguments[0]));
       const control = label && label.querySelector('input, select');
       return control ? (control.type === 'checkbox' ? control.checked : control.value) : null;`,
      label,
    );
  const choose = (label, value) =>
    driver.execute(
      `const label = Array.from(document.querySelectorAll('[role=dialog] label'))
         .find((l) => l.textContent.trim().startsWith(arguments[0]));
       const select = label.querySelector('select');
       const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
       setter.call(select, arguments[1]);
       select.dispatchEvent(new Event('change', { bubbles: true }));`,
      label,
      value,
    );

  async function openDialog() {
    await click(driver, menuTitle("File"));
    await click(driver, menuItem("File", "Save canvas"));
    await driver.waitUntil(dialogOpen, (open) => open, {
      what: "the Save canvas dialog",
    });
  }

  async function saveTo(file) {
    portal.answer({ uris: [fileUri(file)] });
    await click(driver, button("Save"));
    await driver.waitUntil(
      async () => existsSync(file) && !(await dialogOpen()),
      (done) => done,
      { timeoutMs: 240000, what: `the figure saved as ${path.basename(file)}` },
    );
  }

  async function openRecording(file) {
    await openInMainWindow(driver, file);
    await driver.waitUntil(
      () => driver.execute("return window.__veloranAutomation.frame.getSnapshot().firstTileDrawn;"),
      (drawn) => drawn === true,
      { timeoutMs: 30000, what: "the first spectrogram tile" },
    );
  }

  before(async () => {
    portal = await FakePortal.start(folder);
    // The web view prints through the desktop portal (here the fake one) only when told to;
    // outside a sandbox users get GTK's own print dialog.
    app = await launch({ env: { WEBKIT_USE_PORTAL: "1" } });
    driver = app.session;
  });
  after(async () => {
    await app?.quit();
    await portal?.stop();
    rmSync(folder, { recursive: true, force: true });
  });

  test("saves one spectrogram as a 3000 × 1400 PNG at 300 DPI with its title and colours", async () => {
    await openRecording(
      noiseRecording(path.join(folder, "mono.wav"), {
        rate: 192000,
        seconds: 1,
      }),
    );
    await openDialog();
    assert.deepEqual(
      [
        await field("Format"),
        await field("Resolution (DPI)"),
        await field("Width (px)"),
        await field("Height (px)"),
        await field("Show title"),
      ],
      ["png", "300", "3000", "1400", true],
    );
    await driver.waitUntil(
      () =>
        driver.execute(`return document.querySelectorAll('[role=dialog] [role=img] img').length;`),
      (count) => count === 1,
      { what: "the preview" },
    );
    const sizes = await displayedSizes();
    assert.equal(sizes.length, 1);
    const callsBefore = portal.calls().length;
    const file = path.join(folder, "figure.png");
    await saveTo(file);

    const calls = portal.calls().slice(callsBefore);
    assert.deepEqual(
      calls.map((call) => [call.method, call.options?.current_name]),
      [["SaveFile", "Veloran_canva.png"]],
    );
    assert.deepEqual(pngDensity(file), [11811, 11811, 1]);
    const image = readImage(file, panelBoxes(sizes, 3000, 1400));
    assert.equal(image.format, "PNG");
    assert.deepEqual(image.size, [3000, 1400]);
    assert.deepEqual(image.dpi, [300, 300]);
    assert.ok(image.titleText > 100, `dark title pixels: ${image.titleText}`);
    assert.ok(image.panels[0].graphSaturated > 0.5, JSON.stringify(image.panels));
    assert.ok(image.panels[0].legendPixels > 1000, JSON.stringify(image.panels));
  });

  test("a resolution change rescales the size, and JPEG and SVG open in independent readers", async () => {
    await openDialog();
    await choose("Resolution (DPI)", "72");
    assert.deepEqual([await field("Width (px)"), await field("Height (px)")], ["720", "336"]);
    await choose("Format", "jpg");
    const jpeg = path.join(folder, "figure.jpg");
    await saveTo(jpeg);
    const read = readImage(jpeg, []);
    assert.deepEqual([read.format, read.size, read.dpi], ["JPEG", [720, 336], [72, 72]]);

    // Reopening restores 3000 × 1400 but keeps the resolution and the format.
    await openDialog();
    assert.deepEqual(
      [await field("Format"), await field("Resolution (DPI)"), await field("Width (px)")],
      ["jpg", "72", "3000"],
    );
    await choose("Format", "svg");
    const svg = path.join(folder, "figure.svg");
    await saveTo(svg);
    const parsed = JSON.parse(
      execFileSync("/usr/bin/python3", ["-c", SVG_SCRIPT, svg], {
        encoding: "utf8",
      }),
    );
    assert.deepEqual(parsed, {
      tag: "{http://www.w3.org/2000/svg}svg",
      size: ["3000", "1400"],
      viewBox: "0 0 3000 1400",
      children: [["{http://www.w3.org/2000/svg}image", "100%", "100%"]],
      embedded: { format: "PNG", size: [3000, 1400] },
    });
  });

  test("a cancelled save dialog keeps the dialog open, writes nothing and reports nothing", async () => {
    await openDialog();
    await choose("Format", "png");
    const callsBefore = portal.calls().length;
    portal.answer({ cancel: true });
    await click(driver, button("Save"));
    await driver.waitUntil(
      () => portal.calls().length,
      (count) => count > callsBefore,
      // The figure is composed and encoded before the dialog opens.
      { timeoutMs: 240000, what: "the save dialog" },
    );
    await driver.waitUntil(
      () =>
        driver.execute(`return document.querySelector('[role=dialog]').getAttribute('aria-busy');`),
      (busy) => busy === "false",
      { timeoutMs: 60000, what: "the export to finish" },
    );
    assert.equal(await dialogOpen(), true);
    assert.equal(
      await driver.execute(`return document.querySelector('.status-line.error') === null;`),
      true,
    );
    await click(driver, button("Cancel"));
    await driver.waitUntil(dialogOpen, (open) => !open, {
      what: "the dialog to close",
    });
  });

  test("a stereo file with both graphs exports four panels in screen order", async () => {
    await openRecording(
      noiseRecording(path.join(folder, "stereo.wav"), {
        rate: 192000,
        seconds: 1,
        channels: 2,
      }),
    );
    await inPage(
      driver,
      "window.__veloranAutomation.frame.setGraphs({ showSpectrogram: true, showWaveform: true });",
    );
    await driver.waitUntil(displayedSizes, (sizes) => sizes.length === 4, {
      what: "four panels",
    });
    const sizes = await displayedSizes();
    assert.deepEqual(
      sizes.map((s) => [s.panel, s.channel]),
      [
        ["oscillogram", "0"],
        ["spectrogram", "0"],
        ["oscillogram", "1"],
        ["spectrogram", "1"],
      ],
    );
    await openDialog();
    const file = path.join(folder, "stereo.png");
    await saveTo(file);
    const image = readImage(file, panelBoxes(sizes, 3000, 1400));
    // Only spectrogram panels carry the coloured dB legend in their title band.
    assert.deepEqual(
      image.panels.map((p) => p.legendPixels > 200),
      [false, true, false, true],
      JSON.stringify(image.panels),
    );
  });

  // Prints the stereo file's four graphs opened by the case above.
  test("Ctrl+P prints every graph whole through the print portal", async () => {
    const pdf = path.join(folder, "printed.pdf");
    const callsBefore = portal.calls().length;
    portal.answer({ print: true }, { save_to: pdf });
    await pressWithCtrl(driver, "p");
    await driver.waitUntil(
      () => existsSync(pdf) && readFileSync(pdf).includes("%%EOF"),
      (done) => done,
      { timeoutMs: 60000, what: "the printed document" },
    );
    assert.deepEqual(
      portal
        .calls()
        .slice(callsBefore)
        .map((call) => call.method),
      ["PreparePrint", "Print"],
    );
    // The print layout stays on while the page is printed and goes once printing is over.
    await driver.waitUntil(
      () => driver.execute("return document.documentElement.classList.contains('print-canva');"),
      (present) => !present,
      { what: "the print layout to be switched off" },
    );

    const pages = printedPages(pdf);
    const images = pages.flatMap((page) => page.images);
    // Each graph is one canvas, printed as one image; a graph cut by a page break would be
    // printed on two pages, once per part.
    assert.equal(images.length, 4, JSON.stringify(pages));
    for (const page of pages) {
      for (const image of page.images) {
        // Held whole at the page's width: not wider than the page (its right part would be cut
        // off), not shrunk well below it, and as high for its width as on screen.
        assert.ok(
          image.width <= page.width && image.width > 0.75 * page.width,
          `graph not at the page's width: ${JSON.stringify(page)}`,
        );
        const onScreen = image.pixels[0] / image.pixels[1];
        assert.ok(
          Math.abs(image.width / image.height / onScreen - 1) < 0.02,
          `graph's proportions changed: ${JSON.stringify(image)}`,
        );
      }
    }
    // The drawing areas print what the screen shows: varied pixels, not a uniform black.
    const tones = JSON.parse(
      execFileSync("/usr/bin/python3", ["-c", PDF_SCRIPT, pdf], { encoding: "utf8" }),
    );
    for (const image of tones.images) {
      assert.ok(image.colours > 8 && image.darkShare < 0.5, JSON.stringify(tones));
    }
    for (const share of tones.pageDarkShares) assert.ok(share < 0.1, JSON.stringify(tones));
    const text = execFileSync("pdftotext", ["-layout", pdf, "-"], {
      encoding: "utf8",
    });
    assert.equal(text.match(/OSCILLOGRAM/g)?.length, 2, text);
    assert.equal(text.match(/SPECTROGRAM/g)?.length, 2, text);
  });
});
