import { describe, expect, it } from "vitest";

import {
  openStreetMapUrl,
  parseLocation,
  recorderMetadataRows,
  type RecorderMetadataRow,
} from "./recorder-metadata-rows";

function labelOf(row: RecorderMetadataRow): string {
  return row.label.kind === "translated" ? row.label.key : `as written: ${row.label.text}`;
}

describe("recorderMetadataRows", () => {
  it("lists known fields in their order, then the rest as written, then the INFO texts", () => {
    const rows = recorderMetadataRows({
      guano: [
        { key: "GUANO|Version", value: "1.0" },
        { key: "Species Manual ID", value: "Pipnat" },
        { key: "Acme|Gain", value: "high: 3" },
        { key: "Make", value: "Acme" },
        { key: "Temperature Ext", value: "17.5" },
        { key: "Loc Position", value: "48.8566 2.3522" },
        { key: "Timestamp", value: "2024-06-11T22:41:05+02:00" },
        { key: "Serial", value: "NL4-00917" },
        { key: "Species Auto ID", value: "Pippip" },
        { key: "Model", value: "NL 4" },
        { key: "Make", value: "Second make" },
      ],
      info: [
        { id: "ICMT", text: "edge of the wood" },
        { id: "IKEY", text: "bats" },
      ],
    });
    expect(rows.map((row) => [labelOf(row), row.value])).toEqual([
      ["recorder.timestamp", "2024-06-11T22:41:05+02:00"],
      ["recorder.location", "48.8566 2.3522"],
      ["recorder.make", "Acme"],
      ["recorder.model", "NL 4"],
      ["recorder.serial", "NL4-00917"],
      ["recorder.temperature", "17.5 °C"],
      ["recorder.speciesAuto", "Pippip"],
      ["recorder.speciesManual", "Pipnat"],
      ["as written: GUANO|Version", "1.0"],
      ["as written: Acme|Gain", "high: 3"],
      ["as written: Make", "Second make"],
      ["recorder.info.comment", "edge of the wood"],
      ["as written: IKEY", "bats"],
    ]);
    expect(rows.filter((row) => row.mapUrl !== null).map(labelOf)).toEqual(["recorder.location"]);
    expect(rows[1].mapUrl).toBe(
      "https://www.openstreetmap.org/?mlat=48.8566&mlon=2.3522#map=15/48.8566/2.3522",
    );
  });

  it("keeps a temperature that is not a number as it stands", () => {
    const [row] = recorderMetadataRows({
      guano: [{ key: "Temperature Ext", value: "warm" }],
      info: [],
    });
    expect(row.value).toBe("warm");
  });

  it("answers no rows for a file without metadata", () => {
    expect(recorderMetadataRows({ guano: [], info: [] })).toEqual([]);
  });
});

describe("parseLocation", () => {
  it.each([
    ["48.8566 2.3522", { latitude: 48.8566, longitude: 2.3522 }],
    ["-33.9 , 151.2", { latitude: -33.9, longitude: 151.2 }],
    ["+90 -180", { latitude: 90, longitude: -180 }],
    ["91 0", null],
    ["0 180.5", null],
    ["48.8566", null],
    ["48.8 2.3 10", null],
    ["48.8 2.3&x=javascript:alert(1)", null],
    ["N48.8 E2.3", null],
  ])("%s", (text, expected) => {
    expect(parseLocation(text)).toEqual(expected);
  });

  it("gives a location row no map address when it cannot be read", () => {
    const [row] = recorderMetadataRows({
      guano: [{ key: "Loc Position", value: "somewhere/../evil" }],
      info: [],
    });
    expect(row.mapUrl).toBeNull();
    expect(row.value).toBe("somewhere/../evil");
  });

  it("writes the address's degrees in plain decimals", () => {
    expect(openStreetMapUrl(-0.5, 1e-7)).toBe(
      "https://www.openstreetmap.org/?mlat=-0.5&mlon=0#map=15/-0.5/0",
    );
    expect(openStreetMapUrl(10, -2.0000004)).toBe(
      "https://www.openstreetmap.org/?mlat=10&mlon=-2#map=15/10/-2",
    );
  });
});
