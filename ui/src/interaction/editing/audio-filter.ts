// High-pass and low-pass filters of the editing commands as cascades of second-order sections:
// the Butterworth cascade (bilinear, pole qualities of the classic design) and a true elliptic
// (Cauer) design with 1 dB passband ripple and 60 dB stopband attenuation, both designed and run
// in double precision from zero state. Reading and writing the document is not done here.

export type FilterKind = "lowpass" | "highpass";
export type FilterFamily = "butterworth" | "elliptic";
export type FilterOrder = 2 | 4 | 6 | 8;

export const FILTER_ORDERS: readonly FilterOrder[] = [2, 4, 6, 8];
export const ELLIPTIC_PASSBAND_RIPPLE_DB = 1;
export const ELLIPTIC_STOPBAND_ATTENUATION_DB = 60;

export interface FilterSettings {
  readonly kind: FilterKind;
  readonly family: FilterFamily;
  readonly order: FilterOrder;
  /** Hertz on the document's own frequency scale. */
  readonly frequency: number;
}

/** One section y = (b0 x + b1 x1 + b2 x2 − a1 y1 − a2 y2), already divided by a0. */
export interface SecondOrderSection {
  readonly b0: number;
  readonly b1: number;
  readonly b2: number;
  readonly a1: number;
  readonly a2: number;
}

/** The cutoff that a document at `sampleRate` accepts: [1, rate ÷ 2 − 1]. */
export function clampCutoff(frequency: number, sampleRate: number): number {
  const highest = Math.max(1, sampleRate / 2 - 1);
  if (!Number.isFinite(frequency)) return highest;
  return Math.min(highest, Math.max(1, frequency));
}

function butterworthSections(
  kind: FilterKind,
  order: FilterOrder,
  cutoff: number,
  sampleRate: number,
): SecondOrderSection[] {
  const w = (2 * Math.PI * cutoff) / sampleRate;
  const c = Math.cos(w);
  const sections: SecondOrderSection[] = [];
  for (let k = 0; k < order / 2; k += 1) {
    const q = 1 / (2 * Math.cos((Math.PI * (2 * k + 1)) / (2 * order)));
    const alpha = Math.sin(w) / (2 * q);
    const a0 = 1 + alpha;
    const edge = kind === "lowpass" ? (1 - c) / 2 : (1 + c) / 2;
    const middle = kind === "lowpass" ? 1 - c : -(1 + c);
    sections.push({
      b0: edge / a0,
      b1: middle / a0,
      b2: edge / a0,
      a1: (-2 * c) / a0,
      a2: (1 - alpha) / a0,
    });
  }
  return sections;
}

// --- Elliptic functions, real arguments, parameter m = k² -------------------------------------

const MACHINE_EPSILON = 2.220446049250313e-16;

function arithmeticGeometricMean(a: number, b: number): number {
  let x = a;
  let y = b;
  while (Math.abs(x - y) > MACHINE_EPSILON * x) {
    const next = (x + y) / 2;
    y = Math.sqrt(x * y);
    x = next;
  }
  return x;
}

/** The complete elliptic integral K(m). */
function completeEllipticK(m: number): number {
  return Math.PI / (2 * arithmeticGeometricMean(1, Math.sqrt(1 - m)));
}

/** K(1 − p), accurate when p is tiny. */
function completeEllipticKComplement(p: number): number {
  return Math.PI / (2 * arithmeticGeometricMean(1, Math.sqrt(p)));
}

interface JacobiValues {
  readonly sn: number;
  readonly cn: number;
  readonly dn: number;
}

/** sn, cn and dn of u by the descending Landen (AGM) recurrence. */
function jacobiElliptic(u: number, m: number): JacobiValues {
  if (m < 1e-9) {
    const t = Math.sin(u);
    const b = Math.cos(u);
    const ai = 0.25 * m * (u - t * b);
    return { sn: t - ai * b, cn: b + ai * t, dn: 1 - 0.5 * m * t * t };
  }
  if (m >= 0.9999999999) {
    const ai = 0.25 * (1 - m);
    const b = Math.cosh(u);
    const t = Math.tanh(u);
    const phi = 1 / b;
    const twon = b * Math.sinh(u);
    return {
      sn: t + (ai * (twon - u)) / (b * b),
      cn: phi - ai * t * phi * (twon - u),
      dn: phi + ai * t * phi * (twon + u),
    };
  }
  const a = [1];
  const c = [Math.sqrt(m)];
  let b = Math.sqrt(1 - m);
  let twon = 1;
  let i = 0;
  while (Math.abs(c[i] / a[i]) > MACHINE_EPSILON && i < 16) {
    const ai = a[i];
    i += 1;
    c[i] = (ai - b) / 2;
    const t = Math.sqrt(ai * b);
    a[i] = (ai + b) / 2;
    b = t;
    twon *= 2;
  }
  let phi = twon * a[i] * u;
  let previous = phi;
  for (; i > 0; i -= 1) {
    const t = (c[i] * Math.sin(phi)) / a[i];
    previous = phi;
    phi = (Math.asin(t) + phi) / 2;
  }
  const cn = Math.cos(phi);
  return { sn: Math.sin(phi), cn, dn: cn / Math.cos(phi - previous) };
}

/** The modulus m of a degree-n elliptic filter whose discrimination parameter is m1. */
function ellipticDegree(n: number, m1: number): number {
  const q1 = Math.exp((-Math.PI * completeEllipticKComplement(m1)) / completeEllipticK(m1));
  const q = q1 ** (1 / n);
  let numerator = 0;
  for (let j = 0; j <= 7; j += 1) numerator += q ** (j * (j + 1));
  let denominator = 1;
  for (let j = 1; j <= 8; j += 1) denominator += 2 * q ** (j * j);
  return 16 * q * (numerator / denominator) ** 4;
}

/** The real v with sc(v, m) = w, through the Landen sequence of the modulus. */
function inverseJacobiSc(w: number, m: number): number {
  const complement = (k: number) => Math.sqrt((1 - k) * (1 + k));
  const moduli = [Math.sqrt(m)];
  while (moduli[moduli.length - 1] !== 0 && moduli.length < 12) {
    const kp = complement(moduli[moduli.length - 1]);
    moduli.push((1 - kp) / (1 + kp));
  }
  let quarterPeriod = Math.PI / 2;
  for (let j = 1; j < moduli.length; j += 1) quarterPeriod *= 1 + moduli[j];
  // sn(i v) = i sc(v, 1 − m): the Landen steps keep the argument on the imaginary axis.
  let y = w;
  for (let j = 0; j + 1 < moduli.length; j += 1) {
    const kn = moduli[j];
    y = (2 * y) / ((1 + moduli[j + 1]) * (1 + Math.sqrt(1 + kn * kn * y * y)));
  }
  return (quarterPeriod * 2 * Math.asinh(y)) / Math.PI;
}

interface Complex {
  readonly re: number;
  readonly im: number;
}

const cx = (re: number, im = 0): Complex => ({ re, im });
const cAdd = (a: Complex, b: Complex): Complex => cx(a.re + b.re, a.im + b.im);
const cSub = (a: Complex, b: Complex): Complex => cx(a.re - b.re, a.im - b.im);
const cMul = (a: Complex, b: Complex): Complex =>
  cx(a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re);
function cDiv(a: Complex, b: Complex): Complex {
  const d = b.re * b.re + b.im * b.im;
  return cx((a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d);
}
const cAbs = (a: Complex): number => Math.hypot(a.re, a.im);

/**
 * Zeros and poles with non-negative imaginary part of the analogue elliptic low-pass prototype
 * of even order (cutoff 1 rad/s); each stands for a conjugate pair.
 */
function ellipticPrototype(order: number): { zeros: Complex[]; poles: Complex[] } {
  const epsSquared = 10 ** (0.1 * ELLIPTIC_PASSBAND_RIPPLE_DB) - 1;
  const eps = Math.sqrt(epsSquared);
  const m1 = epsSquared / (10 ** (0.1 * ELLIPTIC_STOPBAND_ATTENUATION_DB) - 1);
  const m = ellipticDegree(order, m1);
  const quarter = completeEllipticK(m);
  const v0 = (quarter * inverseJacobiSc(1 / eps, m1)) / (order * completeEllipticK(m1));
  const shifted = jacobiElliptic(v0, 1 - m);
  const zeros: Complex[] = [];
  const poles: Complex[] = [];
  for (let j = 1; j < order; j += 2) {
    const { sn, cn, dn } = jacobiElliptic((j * quarter) / order, m);
    zeros.push(cx(0, 1 / (Math.sqrt(m) * sn)));
    const denominator = 1 - (dn * shifted.sn) ** 2;
    poles.push(
      cx(-(cn * dn * shifted.sn * shifted.cn) / denominator, -(sn * shifted.dn) / denominator),
    );
  }
  // The recurrence gives the lower half-plane pole of each pair; keep the upper one.
  return { zeros, poles: poles.map((p) => cx(p.re, Math.abs(p.im))) };
}

function ellipticSections(
  kind: FilterKind,
  order: FilterOrder,
  cutoff: number,
  sampleRate: number,
): SecondOrderSection[] {
  const prototype = ellipticPrototype(order);
  // Prewarped edge for the bilinear transform with T = 1 / sampleRate (2 fs folded in).
  const warped = Math.tan((Math.PI * cutoff) / sampleRate);
  const toAnalogue = (s: Complex): Complex =>
    kind === "lowpass" ? cMul(s, cx(warped)) : cDiv(cx(warped), s);
  const bilinear = (s: Complex): Complex => cDiv(cAdd(cx(1), s), cSub(cx(1), s));
  const digitalZeros = prototype.zeros.map((z) => bilinear(toAnalogue(z)));
  const digitalPoles = prototype.poles.map((p) => bilinear(toAnalogue(p)));

  // Poles nearest the unit circle go last with the zero closest to them, as is usual for
  // second-order sections, so that the sharpest resonance sees the least gain before it.
  const poles = [...digitalPoles].sort((x, y) => cAbs(x) - cAbs(y));
  const remaining = [...digitalZeros];
  const sections: SecondOrderSection[] = poles.map((p) => {
    let nearest = 0;
    remaining.forEach((z, index) => {
      if (cAbs(cSub(z, p)) < cAbs(cSub(remaining[nearest], p))) nearest = index;
    });
    const [z] = remaining.splice(nearest, 1);
    return {
      b0: 1,
      b1: -2 * z.re,
      b2: z.re * z.re + z.im * z.im,
      a1: -2 * p.re,
      a2: p.re * p.re + p.im * p.im,
    };
  });

  // An even-order elliptic response starts its passband at the bottom of the ripple: the gain
  // at 0 Hz (low-pass) or at half the rate (high-pass) is 10^(−ripple/20).
  const edge = kind === "lowpass" ? 1 : -1;
  let gain = 1;
  for (const s of sections) {
    gain *= (s.b0 + s.b1 * edge + s.b2) / (1 + s.a1 * edge + s.a2);
  }
  const scale = 10 ** (-ELLIPTIC_PASSBAND_RIPPLE_DB / 20) / gain;
  const first = sections[0];
  sections[0] = { ...first, b0: first.b0 * scale, b1: first.b1 * scale, b2: first.b2 * scale };
  return sections;
}

/** The sections of a filter at `sampleRate`, the cutoff clamped to what the rate allows. */
export function designFilter(settings: FilterSettings, sampleRate: number): SecondOrderSection[] {
  const cutoff = clampCutoff(settings.frequency, sampleRate);
  return settings.family === "butterworth"
    ? butterworthSections(settings.kind, settings.order, cutoff, sampleRate)
    : ellipticSections(settings.kind, settings.order, cutoff, sampleRate);
}

/**
 * Runs the sections one after the other over the whole of `samples`, each from zero state, in
 * double precision; the result is rounded to 32-bit floats only at the end.
 */
export function runSections(
  sections: readonly SecondOrderSection[],
  samples: Float32Array,
): Float32Array<ArrayBuffer> {
  const signal = new Float64Array(samples);
  for (const { b0, b1, b2, a1, a2 } of sections) {
    // Transposed direct form II: the same outputs as the direct form, fewer state variables.
    let s1 = 0;
    let s2 = 0;
    for (let n = 0; n < signal.length; n += 1) {
      const x = signal[n];
      const y = b0 * x + s1;
      s1 = b1 * x - a1 * y + s2;
      s2 = b2 * x - a2 * y;
      signal[n] = y;
    }
  }
  return new Float32Array(signal);
}
