import { AlignCenter, AlignLeft, AlignRight, Bold, Italic, type LucideIcon } from "lucide-react";
import { useStore } from "zustand";
import { useShallow } from "zustand/react/shallow";
import type { TextAlign } from "../../model/annotationLayer";
import type { EditorStoreApi } from "../../store/editorStoreTypes";
import { formatUserMessage, type CatalogueKey } from "../../../i18n";
import { OptionButton } from "./OptionButton";
import { FONT_FAMILY_OPTIONS, FONT_SIZE_OPTIONS, type LabelledOption } from "./toolOptions";

const OPTION_ICON_SIZE = 16;

const ALIGNMENTS: readonly { align: TextAlign; label: CatalogueKey; Icon: LucideIcon }[] = [
  { align: "left", label: "toolbar.align_left", Icon: AlignLeft },
  { align: "center", label: "toolbar.align_center", Icon: AlignCenter },
  { align: "right", label: "toolbar.align_right", Icon: AlignRight },
];

/** The listed families, plus the current one when it is not listed, so the list never shows a value it does not hold. */
function familyChoices(current: string): readonly LabelledOption<string>[] {
  return FONT_FAMILY_OPTIONS.some((option) => option.value === current) ? FONT_FAMILY_OPTIONS : [{ value: current, label: current }, ...FONT_FAMILY_OPTIONS];
}

function sizeChoices(current: number): readonly number[] {
  return FONT_SIZE_OPTIONS.includes(current) ? FONT_SIZE_OPTIONS : [...FONT_SIZE_OPTIONS, current].sort((a, b) => a - b);
}

interface OptionToggleProps {
  readonly label: string;
  readonly Icon: LucideIcon;
  readonly on: boolean;
  readonly onToggle: () => void;
}

function OptionToggle({ label, Icon, on, onToggle }: OptionToggleProps) {
  return (
    <OptionButton label={label} className="qf-option-button" pressed={on} onPress={onToggle}>
      <Icon size={OPTION_ICON_SIZE} aria-hidden="true" />
    </OptionButton>
  );
}

/** Font family and size lists, bold and italic switches and the three alignments of text and callouts. */
export function TypographyOptions({ store }: { store: EditorStoreApi }) {
  const text = useStore(
    store,
    useShallow((state) => ({
      family: state.activeFontFamily,
      size: state.activeFontSize,
      weight: state.activeFontWeight,
      style: state.activeFontStyle,
      align: state.activeTextAlign,
    })),
  );
  const familyLabel = formatUserMessage("toolbar.font_family");
  const sizeLabel = formatUserMessage("toolbar.font_size");

  return (
    <div className="qf-option-group">
      <select
        className="qf-option-select qf-font-family"
        title={familyLabel}
        aria-label={familyLabel}
        value={text.family}
        onChange={(event) => store.getState().setActiveFontFamily(event.target.value)}
      >
        {familyChoices(text.family).map((option) => (
          <option key={option.value} value={option.value} style={{ fontFamily: option.value }}>
            {option.label}
          </option>
        ))}
      </select>
      <select
        className="qf-option-select qf-font-size"
        title={sizeLabel}
        aria-label={sizeLabel}
        value={String(text.size)}
        onChange={(event) => store.getState().setActiveFontSize(Number(event.target.value))}
      >
        {sizeChoices(text.size).map((size) => (
          <option key={size} value={String(size)}>{`${size}px`}</option>
        ))}
      </select>
      <OptionToggle
        label={formatUserMessage("toolbar.bold")}
        Icon={Bold}
        on={text.weight === "bold"}
        onToggle={() => store.getState().setActiveFontWeight(text.weight === "bold" ? "normal" : "bold")}
      />
      <OptionToggle
        label={formatUserMessage("toolbar.italic")}
        Icon={Italic}
        on={text.style === "italic"}
        onToggle={() => store.getState().setActiveFontStyle(text.style === "italic" ? "normal" : "italic")}
      />
      {ALIGNMENTS.map(({ align, label, Icon }) => (
        <OptionToggle
          key={align}
          label={formatUserMessage(label)}
          Icon={Icon}
          on={text.align === align}
          onToggle={() => store.getState().setActiveTextAlign(align)}
        />
      ))}
    </div>
  );
}
