// The four panels of the settings window. Every control edits a draft through the settings
// store; the texts around them come from the settings window model. Nothing is applied here.

import {
  cssLinearGradient,
  palettePreviewStops,
  resolvePalette,
  SPECTROGRAM_PALETTES,
} from "../../analysis/spectrogram-palettes";
import { useLocalization } from "../../i18n/localization-context";
import {
  AMPLITUDE_SCALE_CHOICES,
  FFT_SIZES,
  GRID_FREQUENCY_STEPS,
  GRID_TIME_STEPS,
  OVERLAP_PERCENTS,
  THEMES,
  WINDOW_KIND_CHOICES,
  type AppliedSettings,
} from "../../settings/settings-types";
import {
  AUDIO_INTERPRETATION_PRESETS,
  quickPresetChoice,
  type QuickPresetChoice,
  type SettingsDrafts,
  type SettingsStore,
} from "../settings/settings-store";
import {
  CheckboxField,
  ChoiceField,
  ColorField,
  FieldGroup,
  NumberField,
  ReadOnlyField,
  SliderField,
  type Choice,
} from "./settings-controls";
import {
  audioSummaryValues,
  calculatedSampleRateText,
  frequencyFieldBounds,
  interpretedNyquistText,
  opacityText,
  spectrogramSummaryValues,
  type SettingsDocument,
} from "./settings-window-model";

export interface PanelProps {
  readonly drafts: Readonly<SettingsDrafts>;
  readonly applied: Readonly<AppliedSettings>;
  readonly customPresetMark: boolean;
  readonly document: SettingsDocument;
  readonly store: Pick<SettingsStore, "updateDrafts" | "chooseQuickPreset">;
}

function useChoices() {
  const { t } = useLocalization();
  const windowKinds = WINDOW_KIND_CHOICES.map((kind) => ({
    value: kind.value,
    label: t(kind.labelKey),
  }));
  const fftSizes = FFT_SIZES.map((size) => ({ value: size, label: String(size) }));
  return { windowKinds, fftSizes };
}

export function GeneralPanel(props: PanelProps) {
  const { t, locale } = useLocalization();
  const { drafts, store } = props;
  const summary = audioSummaryValues(props.document, locale);
  const presets: Choice<QuickPresetChoice>[] = [
    ...AUDIO_INTERPRETATION_PRESETS.map((preset) => ({
      value: preset.value,
      label: t(preset.labelKey),
    })),
    { value: "custom", label: t("settings.audio.preset.custom") },
  ];
  return (
    <>
      <FieldGroup legend={t("settings.general.interface")}>
        <CheckboxField
          label={t("settings.general.dyslexic")}
          checked={drafts.dyslexicMode}
          onChange={(dyslexicMode) => store.updateDrafts({ dyslexicMode })}
        />
        <ChoiceField
          label={t("settings.theme.label")}
          value={drafts.theme}
          choices={THEMES.map((theme) => ({ value: theme, label: t(`settings.theme.${theme}`) }))}
          onChange={(theme) => store.updateDrafts({ theme })}
        />
      </FieldGroup>
      <FieldGroup legend={t("settings.general.grids")}>
        <CheckboxField
          label={t("settings.grid.vertical")}
          checked={drafts.showVerticalGrid}
          onChange={(showVerticalGrid) => store.updateDrafts({ showVerticalGrid })}
        />
        <CheckboxField
          label={t("settings.grid.horizontal")}
          checked={drafts.showHorizontalGrid}
          onChange={(showHorizontalGrid) => store.updateDrafts({ showHorizontalGrid })}
        />
        <ChoiceField
          label={t("settings.grid.timeStep")}
          value={drafts.gridTimeStep}
          choices={GRID_TIME_STEPS.map((step) => ({ value: step.seconds, label: step.label }))}
          onChange={(gridTimeStep) => store.updateDrafts({ gridTimeStep })}
        />
        <ChoiceField
          label={t("settings.grid.frequencyStep")}
          value={drafts.gridFrequencyStep}
          choices={GRID_FREQUENCY_STEPS.map((step) => ({ value: step.hertz, label: step.label }))}
          onChange={(gridFrequencyStep) => store.updateDrafts({ gridFrequencyStep })}
        />
        <ColorField
          label={t("settings.grid.color")}
          value={drafts.gridColor}
          onChange={(gridColor) => store.updateDrafts({ gridColor })}
        />
        <SliderField
          label={t("settings.grid.opacity")}
          value={drafts.gridOpacity}
          min={0}
          max={1}
          step={0.05}
          valueText={opacityText(drafts.gridOpacity)}
          onChange={(gridOpacity) => store.updateDrafts({ gridOpacity })}
        />
      </FieldGroup>
      <FieldGroup legend={t("settings.general.audioInterpretation")}>
        <p className="settings-summary">{t("settings.audio.summary", { ...summary })}</p>
        <CheckboxField
          label={t("settings.audio.autoDetect")}
          checked={drafts.autoDetectTimeExpansion}
          onChange={(autoDetectTimeExpansion) => store.updateDrafts({ autoDetectTimeExpansion })}
        />
        <CheckboxField
          label={t("settings.audio.applyExpansionToPlayback")}
          checked={drafts.applyTimeExpansionToPlayback}
          onChange={(applyTimeExpansionToPlayback) =>
            store.updateDrafts({ applyTimeExpansionToPlayback })
          }
        />
        <ChoiceField
          label={t("settings.audio.quickPreset")}
          value={quickPresetChoice(drafts, props.customPresetMark)}
          choices={presets}
          onChange={(choice) => store.chooseQuickPreset(choice)}
        />
        <NumberField
          label={t("settings.audio.sampleRate")}
          value={drafts.soundFormatSampleRate}
          min={1}
          step={1}
          onChange={(soundFormatSampleRate) => store.updateDrafts({ soundFormatSampleRate })}
        />
        <NumberField
          label={t("settings.audio.expansionFactor")}
          value={drafts.timeExpansionFactor}
          min={1}
          step={0.1}
          onChange={(timeExpansionFactor) => store.updateDrafts({ timeExpansionFactor })}
        />
        <p className="settings-summary" role="status">
          {t("settings.audio.calculatedSampleRate", {
            sampleRate: calculatedSampleRateText(drafts, locale),
          })}
        </p>
      </FieldGroup>
    </>
  );
}

function StereoGroup(props: PanelProps) {
  const { t } = useLocalization();
  const { drafts, store } = props;
  return (
    <FieldGroup legend={t("settings.stereo.legend")}>
      <CheckboxField
        label={t("settings.stereo.left")}
        checked={drafts.showLeftChannel}
        onChange={(showLeftChannel) => store.updateDrafts({ showLeftChannel })}
      />
      <CheckboxField
        label={t("settings.stereo.right")}
        checked={drafts.showRightChannel}
        onChange={(showRightChannel) => store.updateDrafts({ showRightChannel })}
      />
    </FieldGroup>
  );
}

export function SpectrogramPanel(props: PanelProps) {
  const { t, locale } = useLocalization();
  const { drafts, store } = props;
  const { windowKinds, fftSizes } = useChoices();
  const spectrogram = drafts.draftSettings;
  const editSpectrogram = (patch: Partial<SettingsDrafts["draftSettings"]>) =>
    store.updateDrafts({ draftSettings: { ...spectrogram, ...patch } });
  const bounds = frequencyFieldBounds(props.document);
  const palette = resolvePalette(drafts.spectrogramPalette);
  return (
    <>
      <p className="settings-summary">
        {t("settings.spectrogram.summary", {
          ...spectrogramSummaryValues(props.document, locale),
        })}
      </p>
      <NumberField
        label={t("settings.spectrogram.initialDuration")}
        value={drafts.spectrogramDefaultDurationMs}
        min={0}
        step={1}
        onChange={(spectrogramDefaultDurationMs) =>
          store.updateDrafts({ spectrogramDefaultDurationMs })
        }
      />
      <ChoiceField
        label={t("settings.spectrogram.fftSize")}
        value={spectrogram.fftSize}
        choices={fftSizes}
        onChange={(fftSize) => editSpectrogram({ fftSize })}
      />
      <ChoiceField
        label={t("settings.spectrogram.overlap")}
        value={spectrogram.overlap}
        choices={OVERLAP_PERCENTS.map((percent) => ({ value: percent, label: `${percent} %` }))}
        onChange={(overlap) => editSpectrogram({ overlap })}
      />
      <ChoiceField
        label={t("settings.spectrogram.window")}
        value={spectrogram.windowKind}
        choices={windowKinds}
        onChange={(windowKind) => editSpectrogram({ windowKind })}
      />
      <NumberField
        label={t("settings.spectrogram.frequencyMin")}
        value={drafts.draftFrequencyMin}
        min={bounds.minimum.min}
        max={bounds.minimum.max}
        step={1000}
        onChange={(draftFrequencyMin) => store.updateDrafts({ draftFrequencyMin })}
      />
      <NumberField
        label={t("settings.spectrogram.frequencyMax")}
        value={drafts.draftFrequencyMax}
        min={bounds.maximum.min}
        max={bounds.maximum.max}
        step={1000}
        onChange={(draftFrequencyMax) => store.updateDrafts({ draftFrequencyMax })}
      />
      <ReadOnlyField
        label="Nyquist"
        value={interpretedNyquistText(props.document, props.applied)}
      />
      <SliderField
        label={t("settings.spectrogram.threshold")}
        value={spectrogram.threshold}
        min={-120}
        max={-20}
        step={1}
        valueText={`${spectrogram.threshold} dB`}
        onChange={(threshold) => editSpectrogram({ threshold })}
      />
      <SliderField
        label={t("settings.spectrogram.contrast")}
        value={drafts.spectrogramContrast}
        min={-50}
        max={50}
        step={1}
        valueText={String(drafts.spectrogramContrast)}
        onChange={(spectrogramContrast) => store.updateDrafts({ spectrogramContrast })}
      />
      <ChoiceField
        label={t("settings.spectrogram.palette")}
        value={palette.key}
        choices={SPECTROGRAM_PALETTES.map((entry) => ({ value: entry.key, label: entry.label }))}
        onChange={(spectrogramPalette) => store.updateDrafts({ spectrogramPalette })}
      >
        <span
          className="palette-strip"
          data-palette={palette.key}
          aria-hidden="true"
          style={{ backgroundImage: cssLinearGradient(palettePreviewStops(palette)) }}
        />
      </ChoiceField>
      <StereoGroup {...props} />
    </>
  );
}

export function OscillogramPanel(props: PanelProps) {
  const { t } = useLocalization();
  const { drafts, store } = props;
  return (
    <>
      <FieldGroup legend={t("settings.oscillogram.display")}>
        <NumberField
          label={t("settings.oscillogram.initialDuration")}
          value={drafts.oscillogramDefaultDurationMs}
          min={0}
          step={1}
          onChange={(oscillogramDefaultDurationMs) =>
            store.updateDrafts({ oscillogramDefaultDurationMs })
          }
        />
        <ChoiceField
          label={t("settings.oscillogram.amplitudeScale")}
          value={drafts.oscillogramAmplitudeScale}
          choices={AMPLITUDE_SCALE_CHOICES.map((scale) => ({
            value: scale.value,
            label: t(scale.labelKey),
          }))}
          onChange={(oscillogramAmplitudeScale) =>
            store.updateDrafts({ oscillogramAmplitudeScale })
          }
        />
        <CheckboxField
          label={t("settings.oscillogram.zeroLine")}
          checked={drafts.oscillogramShowZeroLine}
          onChange={(oscillogramShowZeroLine) => store.updateDrafts({ oscillogramShowZeroLine })}
        />
        <CheckboxField
          label={t("settings.oscillogram.lines")}
          checked={drafts.oscillogramLines}
          onChange={(oscillogramLines) => store.updateDrafts({ oscillogramLines })}
        />
      </FieldGroup>
      <StereoGroup {...props} />
    </>
  );
}

export function PowerPanel(props: PanelProps) {
  const { t } = useLocalization();
  const { drafts, store } = props;
  const { windowKinds, fftSizes } = useChoices();
  const power = drafts.draftPowerSettings;
  const editPower = (patch: Partial<SettingsDrafts["draftPowerSettings"]>) =>
    store.updateDrafts({ draftPowerSettings: { ...power, ...patch } });
  return (
    <>
      <ChoiceField
        label={t("settings.power.fftSize")}
        value={power.fftSize}
        choices={fftSizes}
        onChange={(fftSize) => editPower({ fftSize })}
      />
      <ChoiceField
        label={t("settings.power.window")}
        value={power.windowKind}
        choices={windowKinds}
        onChange={(windowKind) => editPower({ windowKind })}
      />
      <CheckboxField
        label={t("settings.power.logarithmic")}
        checked={power.logarithmic}
        onChange={(logarithmic) => editPower({ logarithmic })}
      />
      <CheckboxField
        label={t("settings.power.continuousUpdate")}
        checked={power.continuousUpdate}
        onChange={(continuousUpdate) => editPower({ continuousUpdate })}
      />
    </>
  );
}
