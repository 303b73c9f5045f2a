// The settings window's labelled controls: checkbox, choice, number field, slider with a painted
// track, colour picker and read-only box. Each hands its value to a callback and keeps no setting;
// the number field only keeps the text being typed so that an emptied field stays empty.

import { useState, type CSSProperties, type ReactNode } from "react";
import { numberFromField, sliderFillPercent } from "./settings-window-model";

export function CheckboxField(props: {
  label: string;
  checked: boolean;
  onChange(checked: boolean): void;
}) {
  return (
    <label className="settings-field settings-checkbox">
      <input
        type="checkbox"
        checked={props.checked}
        onChange={(event) => props.onChange(event.target.checked)}
      />
      <span>{props.label}</span>
    </label>
  );
}

export interface Choice<T> {
  readonly value: T;
  readonly label: string;
}

export function ChoiceField<T>(props: {
  label: string;
  value: T;
  choices: readonly Choice<T>[];
  onChange(value: T): void;
  children?: ReactNode;
}) {
  const index = props.choices.findIndex((choice) => choice.value === props.value);
  return (
    <label className="settings-field">
      <span className="settings-label">{props.label}</span>
      <select
        value={index < 0 ? "" : String(index)}
        onChange={(event) => {
          const chosen = props.choices[Number(event.target.value)];
          if (chosen !== undefined) props.onChange(chosen.value);
        }}
      >
        {index < 0 && <option value="" disabled />}
        {props.choices.map((choice, i) => (
          <option key={choice.label} value={String(i)}>
            {choice.label}
          </option>
        ))}
      </select>
      {props.children}
    </label>
  );
}

export function NumberField(props: {
  label: string;
  value: number;
  min?: number;
  max?: number;
  step: number;
  onChange(value: number): void;
}) {
  const [text, setText] = useState(String(props.value));
  // A value set from elsewhere (a preset, a reset) replaces the text unless the text says it already.
  const shown = numberFromField(text) === props.value ? text : String(props.value);
  return (
    <label className="settings-field">
      <span className="settings-label">{props.label}</span>
      <input
        type="number"
        value={shown}
        min={props.min}
        max={props.max}
        step={props.step}
        onChange={(event) => {
          setText(event.target.value);
          props.onChange(numberFromField(event.target.value));
        }}
      />
    </label>
  );
}

export function SliderField(props: {
  label: string;
  value: number;
  min: number;
  max: number;
  step: number;
  valueText: string;
  onChange(value: number): void;
}) {
  const fill = sliderFillPercent(props.value, props.min, props.max);
  const style = { "--slider-fill": `${fill}%` } as CSSProperties;
  return (
    <label className="settings-field">
      <span className="settings-label">{props.label}</span>
      <span className="settings-slider">
        <input
          type="range"
          min={props.min}
          max={props.max}
          step={props.step}
          value={props.value}
          aria-valuetext={props.valueText}
          style={style}
          onChange={(event) => props.onChange(Number(event.target.value))}
        />
        <output aria-hidden="true">{props.valueText}</output>
      </span>
    </label>
  );
}

export function ColorField(props: { label: string; value: string; onChange(value: string): void }) {
  return (
    <label className="settings-field">
      <span className="settings-label">{props.label}</span>
      <input
        type="color"
        value={props.value}
        onChange={(event) => props.onChange(event.target.value)}
      />
    </label>
  );
}

export function ReadOnlyField(props: { label: string; value: string }) {
  return (
    <label className="settings-field">
      <span className="settings-label">{props.label}</span>
      <input type="text" readOnly value={props.value} />
    </label>
  );
}

export function FieldGroup(props: { legend: string; children: ReactNode }) {
  return (
    <fieldset className="settings-group">
      <legend>{props.legend}</legend>
      {props.children}
    </fieldset>
  );
}
