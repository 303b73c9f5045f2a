// Window functions applied to each frame before its FFT, stored as single-precision coefficients.
// Symmetric windows only (denominator N − 1); applying them to samples is the caller's job.

export type WindowKind = "hann" | "hamming" | "blackman" | "cosine" | "parzen" | "rectangular";

type WindowFormula = (n: number, last: number) => number;

const FORMULAS: Partial<Record<string, WindowFormula>> = {
  hann: (n, last) => 0.5 - 0.5 * Math.cos((2 * Math.PI * n) / last),
  hamming: (n, last) => 0.54 - 0.46 * Math.cos((2 * Math.PI * n) / last),
  blackman: (n, last) => {
    const r = (2 * Math.PI * n) / last;
    return 0.42 - 0.5 * Math.cos(r) + 0.08 * Math.cos(2 * r);
  },
  cosine: (n, last) => Math.sin((Math.PI * n) / last),
  // The piecewise cubic de la Vallée-Poussin window, not a triangle.
  parzen: (n, last) => {
    const half = last / 2;
    const u = Math.abs((n - half) / half);
    return u <= 0.5 ? 1 - 6 * u * u + 6 * u * u * u : 2 * (1 - u) ** 3;
  },
};

/** N coefficients of the named window; an unknown name, or N ≤ 1, gives all ones. */
export function makeWindow(kind: string, size: number): Float32Array<ArrayBuffer> {
  const coefficients = new Float32Array(size).fill(1);
  const formula = Object.hasOwn(FORMULAS, kind) ? FORMULAS[kind] : undefined;
  if (formula === undefined || size <= 1) return coefficients;
  const last = size - 1;
  for (let n = 0; n < size; n += 1) coefficients[n] = formula(n, last);
  return coefficients;
}
