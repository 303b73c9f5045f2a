// Opening a WAV file: the metadata read, the interpretation chosen for it (the recorder's own
// time-expansion factor first), the first read that gives the first picture, the background load
// of a file small enough to hold whole, and the decoding in the interface when the core refuses
// the file. Only the newest open counts.

import { chooseTimeExpansion, type TimeExpansionChoice } from "../analysis/recorder-time-expansion";
import { initialViewDuration } from "../analysis/viewport";
import type { RecorderMetadata } from "../platform/recorder-metadata";
import type { AudioDocumentStore } from "./audio-document-store";
import {
  loadCompleteAudio,
  planInitialRead,
  readerOverHeldBlock,
  type InitialReadPlan,
} from "./complete-load";
import type { AudioNode, DocumentCommands, WavFileMetadata } from "./document-commands";
import { opened, previewExtended } from "./document-transitions";
import { yieldToEventLoop, type DocumentHost, type DocumentTimers } from "./document-host";
import { createBufferTimeline, createFileTimeline, type EditTimeline } from "./edit-timeline";
import type { DocumentRangeReader, FileSampleReader, SampleBlock } from "./sample-block";
import { decodeWavBytes } from "./wav-codec";

const NO_RECORDER_METADATA: RecorderMetadata = { guano: [], info: [] };

export interface OpenFileDependencies {
  readonly store: AudioDocumentStore;
  readonly commands: DocumentCommands;
  /** The file's frames, sharing the reads the display has on their way. */
  readonly readFileRange: FileSampleReader;
  readonly host: DocumentHost;
  readonly timers: DocumentTimers;
}

class SupersededOpenError extends Error {
  constructor() {
    super("A newer file was opened.");
    this.name = "SupersededOpenError";
  }
}

export class FileOpener {
  /** Numbers the opens; a step of an open that is no longer the newest does nothing. */
  private counter = 0;

  constructor(private readonly deps: OpenFileDependencies) {}

  /** Makes every open in progress stale, for an operation that replaces the document. */
  supersede(): void {
    this.counter += 1;
  }

  async open(node: AudioNode): Promise<void> {
    this.counter += 1;
    const token = this.counter;
    const current = () => token === this.counter;
    const { store, commands, host } = this.deps;

    host.setLoading(true);
    host.clearError();
    host.pausePlayback();
    // Asked alongside the format: a file whose recorder metadata cannot be read opens without it.
    const recorderRead = commands
      .readWavRecorderMetadata(node.path)
      .catch(() => NO_RECORDER_METADATA);

    let metadata: WavFileMetadata;
    let plan: InitialReadPlan;
    let timeline: EditTimeline;
    let preview: SampleBlock | null = null;
    try {
      metadata = await commands.readWavMetadata(node.path);
      if (!current()) return;
      plan = this.initialReadPlan(metadata);
      // The first read needs only the format: it travels while the recorder metadata comes in
      // and the document is reset, instead of after them.
      const firstRead =
        plan.previewFrames > 0 ? this.deps.readFileRange(node.path, 0, plan.previewFrames) : null;
      // Awaited below; a refusal that comes before then is not an unhandled one.
      firstRead?.catch(() => undefined);
      const recorder = await recorderRead;
      if (!current()) return;
      timeline = this.resetForFile(node, metadata, recorder, plan);
      if (firstRead !== null) {
        const block = await firstRead;
        if (!current()) return;
        preview = block;
        store.update((state) => previewExtended(state, block));
        if (block.sampleCount >= metadata.sampleCount) {
          host.installAudioPlayback(block.channels, metadata.sampleRate);
          host.setLoading(false);
          return;
        }
      }
    } catch {
      // A refused metadata or first read is not shown: the interface's own decoder tries next.
      if (current()) await this.openThroughDecoder(node, await recorderRead, current);
      return;
    }

    if (!plan.complete) {
      // Too large to hold: the document stays a window that follows the view.
      host.setLoading(false);
      return;
    }
    this.deps.timers.setTimeout(() => {
      void this.loadWholeFile(node, metadata, timeline, preview, current);
    }, 0);
  }

  /** How much of the file is read first, and the first view's duration. */
  private initialReadPlan(metadata: WavFileMetadata): InitialReadPlan {
    return planInitialRead(
      metadata,
      initialViewDuration(metadata.duration, this.deps.host.graphDefaultDurationMs()),
    );
  }

  /** Makes the file the document, empty of samples, with the view at its start. */
  private resetForFile(
    node: AudioNode,
    metadata: WavFileMetadata,
    recorder: RecorderMetadata,
    plan: InitialReadPlan,
  ): EditTimeline {
    const { store, host } = this.deps;
    const rate = metadata.sampleRate;
    const timeline = createFileTimeline(node.path, metadata);
    const timeExpansion = this.timeExpansionFor(rate, recorder);

    host.installAudioPlayback([], rate);
    store.update((state) =>
      opened(state, {
        file: node,
        timeline,
        channels: [],
        metadata,
        sampleRate: rate,
        duration: metadata.duration,
        recorderMetadata: recorder,
        timeExpansion,
      }),
    );
    host.setSoundFormatSampleRate(rate, true);
    host.hidePlayhead();
    host.setTimeExpansionFactor(timeExpansion.factor);
    host.clearCursors();
    host.dispatchViewport({
      type: "reset-sequence",
      duration: plan.viewDuration,
      sampleRate: rate,
    });
    return timeline;
  }

  private async loadWholeFile(
    node: AudioNode,
    metadata: WavFileMetadata,
    timeline: EditTimeline,
    preview: SampleBlock | null,
    current: () => boolean,
  ): Promise<void> {
    const { store, host, timers } = this.deps;
    if (!current()) return;
    const rate = metadata.sampleRate;
    // A newer open stops the chunks early, so that its own reads are not queued behind them.
    const fileReader: DocumentRangeReader = (start, count) =>
      current()
        ? this.deps.readFileRange(node.path, start, count)
        : Promise.reject(new SupersededOpenError());
    // The first read's frames are already here: only the rest of the file is read.
    const reader = preview === null ? fileReader : readerOverHeldBlock(preview, fileReader, rate);
    try {
      const whole = await loadCompleteAudio(reader, metadata.sampleCount, rate, {
        yieldBetweenChunks: () => yieldToEventLoop(timers),
      });
      // An edit made during the load has its own samples; the file's would contradict it.
      if (current() && store.getSnapshot().timeline === timeline) {
        host.installAudioPlayback(whole.channels, rate);
        store.update((state) =>
          previewExtended(
            state,
            { channels: whole.channels, startSample: 0 },
            { metadata, duration: metadata.duration },
          ),
        );
        host.setSoundFormatSampleRate(rate, true);
      }
    } catch (error) {
      if (!current()) return;
      console.error("Unable to load the complete WAV.", error);
      host.showError("error.loadCompleteWav");
    }
    if (current()) host.setLoading(false);
  }

  /** With detection off, the factor in force stays, so a factor chosen by hand carries over. */
  private timeExpansionFor(declaredRate: number, recorder: RecorderMetadata): TimeExpansionChoice {
    const applied = this.deps.host.appliedInterpretation();
    return chooseTimeExpansion({
      guano: recorder.guano,
      declaredRate,
      autoDetect: applied.autoDetectTimeExpansion,
      userFactor: applied.timeExpansionFactor,
    });
  }

  private async openThroughDecoder(
    node: AudioNode,
    recorder: RecorderMetadata,
    current: () => boolean,
  ): Promise<void> {
    const { store, commands, host } = this.deps;
    try {
      const bytes = await commands.readAudioFile(node.path);
      if (!current()) return;
      const decoded = decodeWavBytes(bytes);
      const rate = decoded.metadata.sampleRate;
      const timeExpansion = this.timeExpansionFor(rate, recorder);
      store.update((state) =>
        opened(state, {
          file: node,
          timeline: createBufferTimeline(decoded.channels, rate),
          channels: decoded.channels,
          metadata: decoded.metadata,
          sampleRate: rate,
          duration: decoded.duration,
          recorderMetadata: recorder,
          timeExpansion,
        }),
      );
      host.hidePlayhead();
      host.setTimeExpansionFactor(timeExpansion.factor);
      host.clearCursors();
      host.installAudioPlayback(decoded.channels, rate);
      host.setSoundFormatSampleRate(rate, true);
      host.dispatchViewport({
        type: "reset-sequence",
        duration: initialViewDuration(decoded.duration, host.graphDefaultDurationMs()),
        sampleRate: rate,
      });
    } catch (error) {
      if (!current()) return;
      console.error("Unable to open the WAV file.", error);
      host.showError("error.openWav");
    }
    if (current()) host.setLoading(false);
  }
}
