import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { documentHarness, fileNode, firstMismatch, patternFile } from "./document-test-support";
import { encodeWav16 } from "./wav-codec";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const settle = () => vi.runAllTimersAsync();

describe("opening a file", () => {
  it.each([
    // declared rate, detection on, factor in force, expected factor
    [44100, true, 1, 10],
    [95999, true, 1, 10],
    [96000, true, 10, 1],
    [384000, true, 10, 1],
    [44100, false, 3, 3],
    [384000, false, 7, 7],
  ])(
    "at %d Hz with detection %s and factor %d in force takes factor %d",
    async (rate, detect, inForce, expected) => {
      const { host, controller } = documentHarness({ "/a.wav": patternFile(1, rate, 100) });
      host.interpretation = {
        soundFormatSampleRate: 12345,
        timeExpansionFactor: inForce,
        autoDetectTimeExpansion: detect,
      };
      await controller.openFile(fileNode("/a.wav"));
      expect(host.interpretation.timeExpansionFactor).toBe(expected);
      expect(host.draftTimeExpansionFactor).toBe(expected);
      expect(host.interpretation.soundFormatSampleRate).toBe(rate);
      expect(host.draftSoundFormatSampleRate).toBe(rate);
    },
  );

  it.each([
    // declared rate, GUANO fields (null: the core refuses them), detection, factor, source
    [
      384000,
      [
        ["GUANO|Version", "1.0"],
        ["TE", "1"],
      ],
      true,
      1,
      "recorder",
    ],
    [38400, [["TE", "10"]], true, 10, "recorder"],
    [250000, [["TE", "10"]], true, 10, "recorder"],
    [38400, [["Make", "Bat"]], true, 1, "recorderDefault"],
    [38400, null, true, 10, "sampleRate"],
    [250000, [["TE", "10"]], false, 3, "user"],
  ] as const)(
    "at %d Hz with GUANO %j and detection %s takes factor %d from %s",
    async (rate, fields, detect, factor, source) => {
      const { core, host, controller, store } = documentHarness({
        "/g.wav": patternFile(1, rate, 100),
      });
      const guano = (fields ?? []).map(([key, value]) => ({ key, value }));
      if (fields === null) core.refusedRecorderMetadata.add("/g.wav");
      else core.recorderMetadata.set("/g.wav", { guano, info: [] });
      host.interpretation = {
        ...host.interpretation,
        timeExpansionFactor: 3,
        autoDetectTimeExpansion: detect,
      };

      await controller.openFile(fileNode("/g.wav"));

      expect(host.interpretation.timeExpansionFactor).toBe(factor);
      expect(store.getSnapshot().timeExpansionChoice).toEqual({ factor, source });
      expect(store.getSnapshot().recorderMetadata).toEqual({ guano, info: [] });
    },
  );

  it("reads a short file whole at once and resets the document and the view", async () => {
    const file = patternFile(2, 44100, 44100);
    const { core, host, controller, store } = documentHarness({ "/rec/a.wav": file });
    store.dispatch({ type: "set-dirty", value: true });
    host.showError("error.saveWav");
    host.view = { start: 3, duration: 1, frequencyMin: 1000, frequencyMax: 30000 };

    await controller.openFile(fileNode("/rec/a.wav"));

    expect(core.rangeReads).toEqual([{ path: "/rec/a.wav", start: 0, count: 44100 }]);
    const state = store.getSnapshot();
    expect(state.activeFile?.path).toBe("/rec/a.wav");
    expect(state.timeline?.length).toBe(44100);
    expect(state.channels.map((channel, c) => firstMismatch(channel, file, c, 0))).toEqual([
      -1, -1,
    ]);
    expect(state).toMatchObject({
      isDirty: false,
      undoHistory: [],
      sampleRate: 44100,
      duration: 1,
    });
    expect(host.installed.at(-1)?.channels).toBe(state.channels);
    expect(host.view).toEqual({ start: 0, duration: 1, frequencyMin: 1000, frequencyMax: 22050 });
    expect(host).toMatchObject({ loading: false, error: null, pauses: 1, cursorClears: 1 });
  });

  it("loads a 10 s file at 384 kHz from a first picture, then the rest of it", async () => {
    const file = patternFile(1, 384000, 3_840_000);
    const { core, host, controller, store } = documentHarness({ "/a.wav": file });

    await controller.openFile(fileNode("/a.wav"));
    expect(host.loading).toBe(true);
    expect(store.getSnapshot().channels[0].length).toBe(2_000_000);
    expect(host.view.duration).toBeCloseTo(2_000_000 / 384000, 12);

    await settle();
    // The first chunk of the whole-file load is the first read, taken from memory.
    expect(core.rangeReads.map((read) => [read.start, read.count])).toEqual([
      [0, 2_000_000],
      [2_000_000, 1_840_000],
    ]);
    const whole = store.getSnapshot().channels;
    expect(whole[0].length).toBe(3_840_000);
    expect(firstMismatch(whole[0], file, 0, 0)).toBe(-1);
    expect(store.getSnapshot().audioWindowStartSample).toBe(0);
    expect(host.installed.at(-1)?.channels).toBe(whole);
    expect(host.loading).toBe(false);
  });

  it("keeps a file too large to hold as a window that follows the view", async () => {
    // 5 minutes of 16-bit stereo at 384 kHz.
    const file = patternFile(2, 384000, 115_200_000);
    const { core, host, controller, store } = documentHarness({ "/big.wav": file });

    await controller.openFile(fileNode("/big.wav"));
    await settle();
    expect(core.rangeReads.map((read) => [read.start, read.count])).toEqual([[0, 2_000_000]]);
    expect(host.loading).toBe(false);
    expect(host.installed.at(-1)?.channels).toEqual([]);

    host.dispatchViewport({ type: "set-start", start: 100 });
    await vi.advanceTimersByTimeAsync(179);
    expect(core.rangeReads).toHaveLength(1);
    await settle();
    expect(core.rangeReads.at(-1)).toEqual({
      path: "/big.wav",
      start: 38_400_000,
      count: 2_000_000,
    });
    let state = store.getSnapshot();
    expect(state.audioWindowStartSample).toBe(38_400_000);
    expect(state.channels.map((channel, c) => firstMismatch(channel, file, c, 38_400_000))).toEqual(
      [-1, -1],
    );

    // The first picture's window comes back from the cache without a read.
    host.dispatchViewport({ type: "set-start", start: 0 });
    state = store.getSnapshot();
    expect(state.audioWindowStartSample).toBe(0);
    expect(firstMismatch(state.channels[1], file, 1, 0)).toBe(-1);
    await settle();
    expect(core.rangeReads).toHaveLength(2);
  });

  it("asks for the first read as soon as the format is known, before the recorder metadata", async () => {
    const { core, controller, store } = documentHarness({ "/a.wav": patternFile(1, 8000, 800) });
    let answerRecorder = (): void => undefined;
    vi.spyOn(core, "readWavRecorderMetadata").mockReturnValue(
      new Promise((resolve) => {
        answerRecorder = () => resolve({ guano: [], info: [] });
      }),
    );
    const opening = controller.openFile(fileNode("/a.wav"));
    await vi.advanceTimersByTimeAsync(0);
    expect(core.rangeReads).toEqual([{ path: "/a.wav", start: 0, count: 800 }]);
    expect(store.getSnapshot().activeFile).toBeNull();

    answerRecorder();
    await opening;
    expect(store.getSnapshot().activeFile?.path).toBe("/a.wav");
    expect(store.getSnapshot().channels[0]).toHaveLength(800);
    expect(core.rangeReads).toHaveLength(1);
  });

  it("lets only the newest open reach the document", async () => {
    const { core, host, controller, store } = documentHarness({
      "/a.wav": patternFile(1, 8000, 800),
      "/b.wav": patternFile(2, 48000, 4800),
    });
    const release = core.hold("/a.wav");
    const first = controller.openFile(fileNode("/a.wav"));
    await controller.openFile(fileNode("/b.wav"));
    release();
    await first;
    await settle();
    expect(store.getSnapshot().activeFile?.path).toBe("/b.wav");
    expect(store.getSnapshot().channels).toHaveLength(2);
    expect(core.rangeReads.map((read) => read.path)).toEqual(["/b.wav"]);
    expect(host.interpretation.soundFormatSampleRate).toBe(48000);
    expect(host.loading).toBe(false);
  });

  it("stops loading a file whole once a newer open has started", async () => {
    const { core, host, controller, store } = documentHarness({
      "/long.wav": patternFile(1, 384000, 3_840_000),
      "/short.wav": patternFile(1, 8000, 800),
    });
    await controller.openFile(fileNode("/long.wav"));
    await controller.openFile(fileNode("/short.wav"));
    await settle();
    expect(core.rangeReads.map((read) => [read.path, read.count])).toEqual([
      ["/long.wav", 2_000_000],
      ["/short.wav", 800],
    ]);
    expect(store.getSnapshot().channels[0].length).toBe(800);
    expect(host.installed.every((install) => install.channels[0]?.length !== 3_840_000)).toBe(true);
  });

  it("keeps the first picture and reports a whole-file load that fails", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const file = patternFile(1, 384000, 3_840_000);
    const { core, host, controller, store } = documentHarness({ "/a.wav": file });
    await controller.openFile(fileNode("/a.wav"));
    core.refusedRanges.add("/a.wav");
    await settle();
    expect(store.getSnapshot().channels[0].length).toBe(2_000_000);
    expect(host).toMatchObject({ loading: false, error: "error.loadCompleteWav" });
    expect(error).toHaveBeenCalledWith("Unable to load the complete WAV.", expect.anything());
  });

  it("does not overwrite an edit made while the file loads whole", async () => {
    const { controller, store } = documentHarness({ "/a.wav": patternFile(1, 384000, 3_840_000) });
    await controller.openFile(fileNode("/a.wav"));
    const edited = store.getSnapshot().timeline;
    store.dispatch({ type: "set-timeline", value: edited && { ...edited, id: "timeline-edit" } });
    await settle();
    expect(store.getSnapshot().channels[0].length).toBe(2_000_000);
  });
});

describe("opening a file the core refuses", () => {
  // Negative multiples of 1/32768 survive 16-bit encoding exactly.
  const decodable = [
    Float32Array.from(
      { length: 441 },
      (_, i) => 0 - Math.round(Math.abs(Math.sin(i / 7)) * 1000) / 32768,
    ),
  ];
  const decodableBytes = encodeWav16(decodable, 44100);

  it.each([
    ["its metadata", "metadata"],
    ["its first read", "range"],
  ])("decodes the bytes in the interface when the core refuses %s", async (_label, refused) => {
    const { core, host, controller, store } = documentHarness({
      "/odd.wav": patternFile(1, 44100, 441),
    });
    (refused === "metadata" ? core.refusedMetadata : core.refusedRanges).add("/odd.wav");
    core.fileBytes.set("/odd.wav", decodableBytes);
    host.interpretation = { ...host.interpretation, timeExpansionFactor: 1 };

    await controller.openFile(fileNode("/odd.wav"));

    const state = store.getSnapshot();
    expect(state.timeline?.segments.map((segment) => segment.kind)).toEqual(["buffer"]);
    expect(Array.from(state.channels[0])).toEqual(Array.from(decodable[0]));
    expect(state.wavMetadata).toEqual({
      audioFormat: 1,
      channels: 1,
      sampleRate: 44100,
      byteRate: 88200,
      blockAlign: 2,
      bitsPerSample: 16,
    });
    expect(state).toMatchObject({ duration: 0.01, sampleRate: 44100, isDirty: false });
    expect(host.interpretation.timeExpansionFactor).toBe(10);
    expect(host.installed.at(-1)?.channels).toBe(state.channels);
    expect(host.view.duration).toBe(0.01);
    expect(host).toMatchObject({ loading: false, error: null });
  });

  it("shows that the file cannot be opened when the decoder refuses it too", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { core, host, controller } = documentHarness();
    core.fileBytes.set("/broken.wav", new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]));
    await controller.openFile(fileNode("/broken.wav"));
    expect(host).toMatchObject({ loading: false, error: "error.openWav" });
    expect(error).toHaveBeenCalledWith(
      "Unable to open the WAV file.",
      new Error("The file is not a valid RIFF WAV container."),
    );
  });
});
