// While the window's graphs are printed, each graph canvas is shown as a picture of its current
// pixels: the web view's print path paints canvases as solid black, pictures as they are. Only
// swaps what is shown; laying the page out for print is the print style sheet's job.

/** The class of a canvas's picture; the print style sheet shows it in the canvas's place. */
const PRINT_SNAPSHOT_CLASS = "print-snapshot";

function canvasBlob(canvas: HTMLCanvasElement): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
}

/** A decoded picture of the canvas placed right after it, or null when its pixels cannot be read. */
async function snapshotOf(canvas: HTMLCanvasElement): Promise<HTMLImageElement | null> {
  const blob = await canvasBlob(canvas);
  if (blob === null) return null;
  const image = canvas.ownerDocument.createElement("img");
  image.className = PRINT_SNAPSHOT_CLASS;
  image.alt = "";
  image.src = URL.createObjectURL(blob);
  try {
    // Printing lays the page out at once: a picture still loading would print empty.
    await image.decode();
  } catch {
    URL.revokeObjectURL(image.src);
    return null;
  }
  canvas.after(image);
  return image;
}

/**
 * Places a picture of each canvas beside it and resolves with the call that removes them again. A
 * canvas whose pixels cannot be read keeps no picture and prints as the engine paints it.
 */
export async function showPrintSnapshots(
  canvases: readonly HTMLCanvasElement[],
): Promise<() => void> {
  const images = (await Promise.all(canvases.map(snapshotOf))).filter(
    (image): image is HTMLImageElement => image !== null,
  );
  return () => {
    for (const image of images) {
      image.remove();
      URL.revokeObjectURL(image.src);
    }
  };
}
