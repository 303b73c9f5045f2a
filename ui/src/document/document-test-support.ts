// Test doubles for the audio document: a core that serves WAV files held in memory (or computed
// frame by frame, so that files of hundreds of megabytes cost nothing), a main window that
// records what the document asks of it.

import { createInitialViewport, dispatchViewport, type Viewport } from "../analysis/viewport";
import { CommandError } from "../platform/invoke";
import type { RecorderMetadata } from "../platform/recorder-metadata";
import { AudioDocumentController } from "./audio-document-controller";
import type {
  AudioNode,
  DocumentCommands,
  FileFrames,
  FileProperties,
  FramesCopied,
  WavEncoding,
  WavFileMetadata,
} from "./document-commands";
import type { AppliedInterpretation, DocumentErrorKey, DocumentHost } from "./document-host";
import { MAX_FRAMES_PER_READ } from "./edit-timeline";
import type { SampleBlock } from "./sample-block";
import { decodeWavBytes, encodeWavFrames } from "./wav-codec";

export interface FakeWavFile {
  readonly channels: number;
  readonly sampleRate: number;
  readonly frames: number;
  readonly bitsPerSample: number;
  sample(channel: number, frame: number): number;
}

/** A fixed pseudo-random 16-bit value per frame and channel, as the core would decode it. */
export function patternSample(channel: number, frame: number): number {
  const k = (Math.imul(frame + 1, 0x9e3779b1) ^ Math.imul(channel + 1, 0x85ebca6b)) >>> 16;
  return (k - 32768) / 32768;
}

export function patternFile(
  channels: number,
  sampleRate: number,
  frames: number,
  bitsPerSample = 16,
): FakeWavFile {
  return { channels, sampleRate, frames, bitsPerSample, sample: patternSample };
}

export function fileNode(path: string): AudioNode {
  return { name: path.slice(path.lastIndexOf("/") + 1), path, kind: "file", children: [] };
}

/** Float for 64 bits, integer PCM otherwise. */
function audioFormatOf(file: FakeWavFile): number {
  return file.bitsPerSample === 64 ? 3 : 1;
}

function parentOf(path: string): string {
  return path.slice(0, Math.max(0, path.lastIndexOf("/")));
}

/** Frames [start, start + count) of a file, channel by channel. */
export function fileFrames(file: FakeWavFile, start: number, count: number): Float32Array[] {
  return Array.from({ length: file.channels }, (_, c) => {
    const samples = new Float32Array(count);
    for (let f = 0; f < count; f += 1) samples[f] = file.sample(c, start + f);
    return samples;
  });
}

interface RangeRead {
  readonly path: string;
  readonly start: number;
  readonly count: number;
}

export class FakeDocumentCore implements DocumentCommands {
  readonly files = new Map<string, FakeWavFile>();
  /** Bytes that `readAudioFile` answers for a path. */
  readonly fileBytes = new Map<string, Uint8Array>();
  /** Paths whose metadata the core refuses. */
  readonly refusedMetadata = new Set<string>();
  /** What the recorder wrote into a file; a file not listed has none. */
  readonly recorderMetadata = new Map<string, RecorderMetadata>();
  /** Paths whose recorder metadata the core refuses. */
  readonly refusedRecorderMetadata = new Set<string>();
  /** Paths whose range reads the core refuses. */
  readonly refusedRanges = new Set<string>();
  readonly rangeReads: RangeRead[] = [];
  readonly siblingRequests: string[] = [];
  readonly savedBytes = new Map<string, Uint8Array>();
  readonly saveCalls: {
    path: string | null;
    saveAs: boolean;
    bytes: Uint8Array;
    keepChunksFrom?: string;
  }[] = [];
  /** What the save dialog answers; null cancels it. */
  saveDialogAnswer: string | null = null;
  /** What the open dialog answers. */
  chosenFile: AudioNode | null = null;
  failSiblings = false;
  failSave: string | null = null;
  /** A streamed save fails on the piece after this many pieces (the header counts). */
  failAppendAfter: number | null = null;
  /** Saves in progress; a save that is never finished never reaches `files`. */
  readonly sessions = new Map<
    string,
    {
      path: string | null;
      saveAs: boolean;
      keepChunksFrom: string | undefined;
      target: string;
      pieces: Uint8Array[];
    }
  >();
  abortedSaves = 0;
  /** The largest piece of samples the page sent; frames the core copies itself do not count. */
  largestPiece = 0;
  /** Stretches of files the core was asked to copy into a save. */
  readonly frameCopies: FileFrames[] = [];
  private sessionCount = 0;
  private readonly gates = new Map<string, Promise<void>>();

  /** Holds every call on `path` until the returned function is called. */
  hold(path: string): () => void {
    let release = (): void => undefined;
    this.gates.set(
      path,
      new Promise<void>((resolve) => {
        release = resolve;
      }),
    );
    return () => {
      this.gates.delete(path);
      release();
    };
  }

  private async pass(path: string): Promise<void> {
    await this.gates.get(path);
  }

  private file(command: string, path: string): FakeWavFile {
    const file = this.files.get(path);
    if (file === undefined)
      throw new CommandError(command, "No such file or directory (os error 2)");
    return file;
  }

  async selectAudioFile(): Promise<AudioNode | null> {
    return this.chosenFile;
  }

  async readWavMetadata(path: string): Promise<WavFileMetadata> {
    await this.pass(path);
    if (this.refusedMetadata.has(path)) {
      throw new CommandError("read_wav_metadata", "The WAV fmt and data chunks are required.");
    }
    const file = this.file("read_wav_metadata", path);
    const blockAlign = file.channels * Math.ceil(file.bitsPerSample / 8);
    return {
      audioFormat: audioFormatOf(file),
      channels: file.channels,
      sampleRate: file.sampleRate,
      byteRate: file.sampleRate * blockAlign,
      blockAlign,
      bitsPerSample: file.bitsPerSample,
      dataOffset: 44,
      dataSize: file.frames * blockAlign,
      sampleCount: file.frames,
      duration: file.frames / file.sampleRate,
    };
  }

  async readWavRecorderMetadata(path: string): Promise<RecorderMetadata> {
    await this.pass(path);
    if (this.refusedRecorderMetadata.has(path)) {
      throw new CommandError("read_wav_recorder_metadata", "Input/output error (os error 5)");
    }
    this.file("read_wav_recorder_metadata", path);
    return this.recorderMetadata.get(path) ?? { guano: [], info: [] };
  }

  async readWavSampleRange(path: string, start: number, count: number): Promise<SampleBlock> {
    await this.pass(path);
    this.rangeReads.push({ path, start, count });
    if (count > MAX_FRAMES_PER_READ) {
      throw new CommandError(
        "read_wav_sample_range_f32",
        "Partial reads are limited to 2000000 samples per channel.",
      );
    }
    if (this.refusedRanges.has(path)) {
      throw new CommandError("read_wav_sample_range_f32", "Input/output error (os error 5)");
    }
    const file = this.file("read_wav_sample_range_f32", path);
    const first = Math.min(start, file.frames);
    const n = Math.min(file.frames - first, count);
    return {
      channels: fileFrames(file, first, n),
      duration: n / file.sampleRate,
      sampleCount: n,
      startSample: first,
    };
  }

  async readAudioFile(path: string): Promise<Uint8Array> {
    await this.pass(path);
    const bytes = this.fileBytes.get(path) ?? this.savedBytes.get(path);
    if (bytes === undefined)
      throw new CommandError("read_audio_file", "Only WAV files can be opened.");
    return bytes;
  }

  async saveAudioFile(
    path: string | null,
    bytes: Uint8Array,
    saveAs: boolean,
    keepChunksFrom?: string,
  ): Promise<string> {
    this.saveCalls.push({ path, saveAs, bytes, keepChunksFrom });
    if (this.failSave !== null) throw new CommandError("save_audio_file", this.failSave);
    const target = path === null || saveAs ? this.saveDialogAnswer : path;
    if (target === null) throw new CommandError("save_audio_file", "dialog-cancelled");
    this.store(target, bytes);
    return target;
  }

  async beginAudioSave(path: string | null, saveAs: boolean, keepChunksFrom?: string) {
    if (this.failSave !== null) throw new CommandError("begin_audio_save", this.failSave);
    const target = path === null || saveAs ? this.saveDialogAnswer : path;
    if (target === null) throw new CommandError("begin_audio_save", "dialog-cancelled");
    this.sessionCount += 1;
    const token = `save-${this.sessionCount}`;
    this.sessions.set(token, { path, saveAs, keepChunksFrom, target, pieces: [] });
    return { token, path: target };
  }

  private appendPiece(command: string, token: string, bytes: Uint8Array): void {
    const session = this.sessions.get(token);
    if (session === undefined) throw new CommandError(command, "unknown save");
    if (this.failAppendAfter !== null && session.pieces.length >= this.failAppendAfter) {
      throw new CommandError(command, "No space left on device (os error 28)");
    }
    session.pieces.push(bytes.slice());
  }

  async appendAudioSave(token: string, bytes: Uint8Array): Promise<void> {
    this.appendPiece("append_audio_save", token, bytes);
    this.largestPiece = Math.max(this.largestPiece, bytes.byteLength);
  }

  /**
   * Copies the frames block by block, as the core does, encoded by the interface's encoder; the
   * copy counts as stored bytes when the file already has that encoding and channel count.
   */
  async appendAudioSaveFrames(
    token: string,
    frames: FileFrames,
    encoding: WavEncoding,
  ): Promise<FramesCopied> {
    const command = "append_audio_save_frames";
    this.frameCopies.push(frames);
    const file = this.file(command, frames.path);
    const { startSample: start, sampleCount: count } = frames;
    if (this.refusedRanges.has(frames.path) || start + count > file.frames) {
      this.sessions.delete(token);
      throw new CommandError(command, "The file changed while it was being read.");
    }
    for (let done = 0; done < count; done += MAX_FRAMES_PER_READ) {
      const read = fileFrames(file, start + done, Math.min(MAX_FRAMES_PER_READ, count - done));
      const channels = Array.from(
        { length: encoding.channels },
        (_, c) => read[c < read.length ? c : 0],
      );
      this.appendPiece(command, token, encodeWavFrames(channels, encoding));
    }
    return {
      asStored:
        audioFormatOf(file) === encoding.audioFormat &&
        file.bitsPerSample === encoding.bitsPerSample &&
        file.channels === encoding.channels,
    };
  }

  /** Records the finished save like a whole-file save and makes it readable. */
  async finishAudioSave(token: string): Promise<string> {
    const session = this.sessions.get(token);
    if (session === undefined) throw new CommandError("finish_audio_save", "unknown save");
    this.sessions.delete(token);
    const bytes = new Uint8Array(session.pieces.reduce((n, p) => n + p.byteLength, 0));
    let at = 0;
    for (const piece of session.pieces) {
      bytes.set(piece, at);
      at += piece.byteLength;
    }
    this.saveCalls.push({
      path: session.path,
      saveAs: session.saveAs,
      bytes,
      keepChunksFrom: session.keepChunksFrom,
    });
    this.store(session.target, bytes);
    return session.target;
  }

  async abortAudioSave(token: string): Promise<void> {
    this.sessions.delete(token);
    this.abortedSaves += 1;
  }

  private store(target: string, bytes: Uint8Array): void {
    const decoded = decodeWavBytes(bytes);
    this.savedBytes.set(target, bytes);
    this.files.set(target, {
      channels: decoded.channels.length,
      sampleRate: decoded.metadata.sampleRate,
      frames: decoded.channels[0].length,
      bitsPerSample: decoded.metadata.bitsPerSample,
      sample: (c, f) => decoded.channels[c][f],
    });
  }

  async listSiblingAudioFiles(path: string): Promise<AudioNode[]> {
    await this.pass(path);
    this.siblingRequests.push(path);
    if (this.failSiblings) {
      throw new CommandError("list_sibling_audio_files", "Permission denied (os error 13)");
    }
    const directory = parentOf(path);
    return [...this.files.keys()]
      .filter((p) => parentOf(p) === directory && p.toLowerCase().endsWith(".wav"))
      .sort()
      .map(fileNode);
  }

  async getFileProperties(path: string): Promise<FileProperties> {
    const file = this.file("get_file_properties", path);
    return {
      name: fileNode(path).name,
      itemType: "wav",
      location: parentOf(path),
      createdAt: null,
      modifiedAt: 1_700_000_000,
      size: 44 + file.frames * file.channels * Math.ceil(file.bitsPerSample / 8),
    };
  }
}

/** A main window that keeps the state the document sets and the calls it makes. */
export class RecordingHost implements DocumentHost {
  loading = false;
  error: DocumentErrorKey | null = null;
  readonly errors: DocumentErrorKey[] = [];
  menuCloses = 0;
  pauses = 0;
  cursorClears = 0;
  playheadHides = 0;
  view: Viewport = createInitialViewport();
  /** Told about every view change, as the main window tells the document. */
  onViewChange: (view: Viewport) => void = () => undefined;
  readonly viewActions: Parameters<DocumentHost["dispatchViewport"]>[0][] = [];
  defaultDurationMs = 0;
  interpretation: AppliedInterpretation = {
    soundFormatSampleRate: 38400,
    timeExpansionFactor: 10,
    autoDetectTimeExpansion: true,
  };
  draftSoundFormatSampleRate = 38400;
  draftTimeExpansionFactor = 10;
  readonly installed: { channels: readonly Float32Array[]; sampleRate: number }[] = [];
  readonly replaced: { channels: readonly Float32Array[]; sampleRate: number }[] = [];
  readonly properties: FileProperties[] = [];

  setLoading(loading: boolean): void {
    this.loading = loading;
  }
  showError(key: DocumentErrorKey): void {
    this.error = key;
    this.errors.push(key);
  }
  clearError(): void {
    this.error = null;
  }
  closeMenu(): void {
    this.menuCloses += 1;
  }
  pausePlayback(): void {
    this.pauses += 1;
  }
  installAudioPlayback(channels: readonly Float32Array[], sampleRate: number): void {
    this.installed.push({ channels, sampleRate });
  }
  hidePlayhead(): void {
    this.playheadHides += 1;
  }
  clearCursors(): void {
    this.cursorClears += 1;
  }
  dispatchViewport(action: Parameters<DocumentHost["dispatchViewport"]>[0]): void {
    this.viewActions.push(action);
    this.view = dispatchViewport(this.view, action);
    this.onViewChange(this.view);
  }
  graphDefaultDurationMs(): number {
    return this.defaultDurationMs;
  }
  appliedInterpretation(): AppliedInterpretation {
    return this.interpretation;
  }
  setSoundFormatSampleRate(rate: number, alsoDraft: boolean): void {
    this.interpretation = { ...this.interpretation, soundFormatSampleRate: rate };
    if (alsoDraft) this.draftSoundFormatSampleRate = rate;
  }
  setTimeExpansionFactor(factor: number): void {
    this.interpretation = { ...this.interpretation, timeExpansionFactor: factor };
    this.draftTimeExpansionFactor = factor;
  }
  replaceChannels(channels: readonly Float32Array[], sampleRate: number): void {
    this.replaced.push({ channels, sampleRate });
  }
  showFileProperties(record: FileProperties): void {
    this.properties.push(record);
  }
}

/** The first frame where `samples` differs from the file from `start` on, or −1. */
export function firstMismatch(
  samples: Float32Array,
  file: FakeWavFile,
  channel: number,
  start: number,
): number {
  for (let f = 0; f < samples.length; f += 1) {
    if (samples[f] !== Math.fround(file.sample(channel, start + f))) return f;
  }
  return -1;
}

/** A controller over a fake core and a recording main window that follows its view. */
export function documentHarness(
  files: Record<string, FakeWavFile> = {},
  releasePictures?: () => void,
) {
  const core = new FakeDocumentCore();
  for (const [path, file] of Object.entries(files)) core.files.set(path, file);
  const host = new RecordingHost();
  const controller = new AudioDocumentController({ commands: core, host, releasePictures });
  host.onViewChange = (view) => controller.setView(view);
  return { core, host, controller, store: controller.store };
}
