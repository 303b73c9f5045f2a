// Waiting for the page to draw a number of frames, for work that should start only once a change
// is on screen. A hidden window draws no frames at all, so every wait has a limit.

/** Resolves after `count` frames have been drawn, or after `limitMs`, whichever comes first. */
export function afterFrames(count: number, limitMs: number): Promise<void> {
  return new Promise((resolve) => {
    let left = count;
    const timer = setTimeout(resolve, limitMs);
    const drawn = () => {
      left -= 1;
      if (left > 0) {
        requestAnimationFrame(drawn);
        return;
      }
      clearTimeout(timer);
      resolve();
    };
    requestAnimationFrame(drawn);
  });
}
