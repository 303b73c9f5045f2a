// Spectrogram colour palettes, the colour at a level, and the 256-entry lookup tables that
// the image writer uses. Mapping decibels to levels is the renderer's business, not this one's.

export type Rgb = readonly [number, number, number];

export interface Palette {
  readonly key: string;
  readonly label: string;
  /** One colour per position of `PALETTE_STOP_POSITIONS`. */
  readonly colors: readonly Rgb[];
}

/** Where the eight colours of every palette sit on the level range (0 weakest, 1 strongest). */
export const PALETTE_STOP_POSITIONS: readonly number[] = [
  0, 0.1582, 0.32398, 0.45408, 0.52551, 0.66582, 0.83673, 1,
];

const WHITE: Rgb = [255, 255, 255];
const BLACK: Rgb = [0, 0, 0];

/** In menu order. */
export const SPECTROGRAM_PALETTES: readonly Palette[] = [
  {
    key: "prism",
    label: "Prism",
    colors: [
      WHITE,
      WHITE,
      [255, 0, 0],
      [255, 220, 0],
      [0, 255, 0],
      [0, 255, 235],
      [0, 55, 255],
      [0, 6, 43],
    ],
  },
  {
    key: "ember",
    label: "Ember",
    colors: [
      WHITE,
      WHITE,
      [0, 55, 255],
      [0, 255, 235],
      [0, 255, 0],
      [255, 220, 0],
      [255, 80, 0],
      [180, 0, 0],
    ],
  },
  {
    key: "aurora",
    label: "Aurora",
    colors: [
      WHITE,
      WHITE,
      [180, 0, 120],
      [80, 0, 200],
      [0, 140, 255],
      [0, 230, 180],
      [120, 255, 80],
      [200, 255, 100],
    ],
  },
  {
    key: "dusk",
    label: "Dusk",
    colors: [
      WHITE,
      WHITE,
      [255, 80, 200],
      [255, 180, 0],
      [0, 200, 100],
      [0, 180, 255],
      [0, 40, 200],
      [20, 0, 80],
    ],
  },
  {
    key: "prismDark",
    label: "Prism Dark",
    colors: [
      [0, 0, 25],
      [0, 55, 255],
      [0, 255, 235],
      [0, 255, 0],
      [255, 220, 0],
      [255, 0, 0],
      WHITE,
      WHITE,
    ],
  },
  {
    key: "solar",
    label: "Solar",
    colors: [
      BLACK,
      [10, 0, 30],
      [80, 0, 120],
      [200, 0, 60],
      [255, 80, 0],
      [255, 200, 0],
      WHITE,
      WHITE,
    ],
  },
  {
    key: "glacier",
    label: "Glacier",
    colors: [
      BLACK,
      [10, 0, 60],
      [40, 0, 160],
      [0, 60, 210],
      [0, 160, 255],
      [0, 230, 200],
      WHITE,
      WHITE,
    ],
  },
  {
    key: "acid",
    label: "Acid",
    colors: [BLACK, [0, 15, 0], [0, 60, 0], [0, 140, 0], [60, 220, 0], [180, 255, 0], WHITE, WHITE],
  },
  {
    key: "colorblindVivid",
    label: "Colorblind",
    colors: [
      WHITE,
      WHITE,
      [255, 200, 50],
      [255, 130, 0],
      [100, 180, 255],
      [30, 80, 200],
      [10, 20, 90],
      [0, 0, 10],
    ],
  },
];

/** A stored palette key counts only when it names one of the spectrogram palettes. */
export function isPaletteKey(value: unknown): value is string {
  return SPECTROGRAM_PALETTES.some((palette) => palette.key === value);
}

/** The palette for a stored key; keys that no longer exist draw as the default palette. */
export function resolvePalette(key: string): Palette {
  return SPECTROGRAM_PALETTES.find((palette) => palette.key === key) ?? SPECTROGRAM_PALETTES[0];
}

/** The palette's colour at level `value` (0 … 1), components as unrounded reals. */
export function paletteColorAt(value: number, palette: Palette): [number, number, number] {
  // Out-of-range and NaN levels are pinned to the ends rather than read past them.
  const v = value > 0 ? Math.min(1, value) : 0;
  const upper = PALETTE_STOP_POSITIONS.findIndex((position) => position >= v);
  if (upper <= 0) return [...palette.colors[0]];
  const a = palette.colors[upper - 1];
  const b = palette.colors[upper];
  const from = PALETTE_STOP_POSITIONS[upper - 1];
  const t = (v - from) / (PALETTE_STOP_POSITIONS[upper] - from);
  return [a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t];
}

/** Gradient stops of the palette preview: the eight colours at whole percents. */
export function palettePreviewStops(palette: Palette): { offsetPercent: number; color: Rgb }[] {
  return palette.colors.map((color, i) => ({
    offsetPercent: Math.round(PALETTE_STOP_POSITIONS[i] * 100),
    color,
  }));
}

/** A left-to-right CSS gradient through colour stops: the palette preview, the amplitude legend. */
export function cssLinearGradient(
  stops: readonly { readonly offsetPercent: number; readonly color: readonly number[] }[],
): string {
  const parts = stops.map(
    ({ offsetPercent, color }) => `rgb(${color.join(", ")}) ${offsetPercent}%`,
  );
  return `linear-gradient(to right, ${parts.join(", ")})`;
}

function roundHalfToEven(value: number): number {
  const floor = Math.floor(value);
  const fraction = value - floor;
  if (fraction !== 0.5) return Math.round(value);
  return floor % 2 === 0 ? floor : floor + 1;
}

function toByte(component: number): number {
  return Math.min(255, Math.max(0, roundHalfToEven(component)));
}

// Kept for the life of the window: at most one table per palette and contrast step.
const lookupTables = new Map<string, Uint8Array>();

/**
 * 256 RGB triples for one palette and contrast: entry p is the palette colour at
 * clamp(p ÷ 255 + contrast ÷ 100, 0, 1).
 */
export function paletteLookupTable(paletteKey: string, contrast: number): Uint8Array {
  const palette = resolvePalette(paletteKey);
  const cacheKey = `${palette.key}|${contrast}`;
  const cached = lookupTables.get(cacheKey);
  if (cached !== undefined) return cached;
  const table = new Uint8Array(256 * 3);
  for (let p = 0; p < 256; p += 1) {
    const level = Math.min(1, Math.max(0, p / 255 + contrast / 100));
    const [r, g, b] = paletteColorAt(level, palette);
    table[p * 3] = toByte(r);
    table[p * 3 + 1] = toByte(g);
    table[p * 3 + 2] = toByte(b);
  }
  lookupTables.set(cacheKey, table);
  return table;
}
