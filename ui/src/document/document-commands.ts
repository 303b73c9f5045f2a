// The core's file commands that the audio document uses, as one interface with its records, and
// the adapter that sends them over the command bridge. Nothing here keeps state or decides what
// a failure means to the user; the document operations do.

import { invokeBinary, invokeCommand } from "../platform/invoke";
import { readWavRecorderMetadata, type RecorderMetadata } from "../platform/recorder-metadata";
import { decodeSampleRangeResponse } from "../platform/sample-range-response";
import type { SampleBlock } from "./sample-block";

/** A file or directory of the explorer tree, as the core describes it. */
export interface AudioNode {
  readonly name: string;
  readonly path: string;
  readonly kind: "file" | "directory";
  /** Sorted children of a directory; always empty for a file. */
  readonly children: readonly AudioNode[];
}

/** The six fields of a WAV file's "fmt " chunk. */
export interface WavFormatFields {
  readonly audioFormat: number;
  readonly channels: number;
  readonly sampleRate: number;
  readonly byteRate: number;
  readonly blockAlign: number;
  readonly bitsPerSample: number;
}

/** What the core's metadata reader answers. */
export interface WavFileMetadata extends WavFormatFields {
  readonly dataOffset: number;
  readonly dataSize: number;
  /** Frames per channel. */
  readonly sampleCount: number;
  /** sampleCount ÷ sampleRate, in seconds. */
  readonly duration: number;
}

/**
 * The document's metadata: the core's record, the interface decoder's six format fields, or the
 * record written after a save (format fields with data size, frame count and duration).
 */
export type DocumentMetadata = WavFormatFields &
  Partial<Omit<WavFileMetadata, keyof WavFormatFields>>;

export interface FileProperties {
  readonly name: string;
  /** "wav" for a file on disk. */
  readonly itemType: string;
  /** The parent directory, "" when there is none. */
  readonly location: string;
  /** Whole seconds since 1970-01-01 UTC, or null when unknown. */
  readonly createdAt: number | null;
  readonly modifiedAt: number | null;
  /** Bytes. */
  readonly size: number;
}

/** A stretch of a WAV file on disk, in frames. */
export interface FileFrames {
  readonly path: string;
  readonly startSample: number;
  readonly sampleCount: number;
}

/** How the core gave a stretch of a file to a save. */
export interface FramesCopied {
  /** The file's bytes were copied unchanged: the samples read back exactly as read before. */
  readonly asStored: boolean;
}

/** The sample encoding and channel count of a WAV file being written. */
export interface WavEncoding {
  readonly audioFormat: number;
  readonly bitsPerSample: number;
  readonly channels: number;
}

export interface AudioSaveSession {
  readonly token: string;
  readonly path: string;
}

/** Every core call the audio document makes. Failures reject with the core's text. */
export interface DocumentCommands {
  /** The open dialog; null when it is cancelled. */
  selectAudioFile(): Promise<AudioNode | null>;
  readWavMetadata(path: string): Promise<WavFileMetadata>;
  /** The GUANO fields and LIST/INFO texts of the file; empty lists when it has none. */
  readWavRecorderMetadata(path: string): Promise<RecorderMetadata>;
  /** At most 2,000,000 frames per call. */
  readWavSampleRange(path: string, startSample: number, sampleCount: number): Promise<SampleBlock>;
  readAudioFile(path: string): Promise<Uint8Array>;
  /**
   * Writes the bytes at `path`, or where the save dialog says when the path is null or `saveAs`
   * is set; answers the path written. A cancelled dialog rejects with "dialog-cancelled". When
   * `keepChunksFrom` names a WAV file, its recorder metadata chunks follow the bytes.
   */
  saveAudioFile(
    path: string | null,
    bytes: Uint8Array,
    saveAs: boolean,
    keepChunksFrom?: string,
  ): Promise<string>;
  /**
   * Starts a save written in pieces into a temporary file beside the target (the dialog as for
   * `saveAudioFile`); answers the save's token and the target path. When `keepChunksFrom` names
   * a WAV file, finishing adds that file's recorder metadata chunks, read by the core.
   */
  beginAudioSave(
    path: string | null,
    saveAs: boolean,
    keepChunksFrom?: string,
  ): Promise<AudioSaveSession>;
  appendAudioSave(token: string, bytes: Uint8Array): Promise<void>;
  /**
   * Appends frames of a WAV file, read and encoded by the core itself (channel i of the save
   * takes the file's channel i, or its channel 0 when it has fewer). A file that no longer
   * holds the frames fails, and the save ends.
   */
  appendAudioSaveFrames(
    token: string,
    frames: FileFrames,
    encoding: WavEncoding,
  ): Promise<FramesCopied>;
  /** Replaces the target by what was written; answers the path written. */
  finishAudioSave(token: string): Promise<string>;
  /** Abandons the save; the target stays as it was. */
  abortAudioSave(token: string): Promise<void>;
  listSiblingAudioFiles(path: string): Promise<AudioNode[]>;
  getFileProperties(path: string): Promise<FileProperties>;
}

/** The commands as the native core answers them. */
export function coreDocumentCommands(): DocumentCommands {
  return {
    selectAudioFile: () => invokeCommand<AudioNode | null>("select_audio_file"),
    readWavMetadata: (path) => invokeCommand<WavFileMetadata>("read_wav_metadata", { path }),
    readWavRecorderMetadata,
    async readWavSampleRange(path, startSample, sampleCount) {
      const bytes = await invokeBinary("read_wav_sample_range_f32", {
        path,
        startSample,
        sampleCount,
      });
      return decodeSampleRangeResponse(bytes);
    },
    async readAudioFile(path) {
      return new Uint8Array(await invokeBinary("read_audio_file", { path }));
    },
    // The bytes go as a typed array so that the bridge sends them raw rather than as numbers.
    saveAudioFile: (path, bytes, saveAs, keepChunksFrom) =>
      invokeCommand<string>("save_audio_file", {
        path,
        bytes,
        saveAs,
        keepChunksFrom: keepChunksFrom ?? null,
      }),
    beginAudioSave: (path, saveAs, keepChunksFrom) =>
      invokeCommand<AudioSaveSession>("begin_audio_save", {
        path,
        saveAs,
        keepChunksFrom: keepChunksFrom ?? null,
      }),
    async appendAudioSave(token, bytes) {
      await invokeCommand<null>("append_audio_save", { token, bytes });
    },
    appendAudioSaveFrames: (token, frames, encoding) =>
      invokeCommand<FramesCopied>("append_audio_save_frames", { token, ...frames, ...encoding }),
    finishAudioSave: (token) => invokeCommand<string>("finish_audio_save", { token }),
    async abortAudioSave(token) {
      await invokeCommand<null>("abort_audio_save", { token });
    },
    listSiblingAudioFiles: (path) =>
      invokeCommand<AudioNode[]>("list_sibling_audio_files", { path }),
    getFileProperties: (path) => invokeCommand<FileProperties>("get_file_properties", { path }),
  };
}
