import { useStore } from "zustand";
import { formatUserMessage } from "../../../../i18n";
import type { EditorStoreApi } from "../../../store/editorStoreTypes";
import { RangeField } from "../controls/RangeField";
import { SidebarSection } from "../controls/SidebarSection";
import { SwitchField } from "../controls/SwitchField";

const PREVIEW = { skipHistory: true } as const;

// The sliders reach less far than the style allows; larger values (from presets or storage)
// are kept and shown as they are.
export const SLIDER_RANGES = {
  padding: { min: 0, max: 120 },
  inset: { min: 0, max: 40 },
  borderRadius: { min: 0, max: 48 },
  shadow: { min: 0, max: 100 },
} as const;

/** Padding, inset and balanced spacing. */
export function SpacingSection({ store }: { store: EditorStoreApi }) {
  const padding = useStore(store, (state) => state.frameStyle.paddingPx);
  const inset = useStore(store, (state) => state.frameStyle.insetPercent);
  const balanced = useStore(store, (state) => state.frameStyle.balanceSpacing);
  const actions = () => store.getState();
  return (
    <SidebarSection title={formatUserMessage("sidebar.spacing")}>
      <RangeField
        label={formatUserMessage("sidebar.padding")}
        {...SLIDER_RANGES.padding}
        value={padding}
        unit="px"
        onPreview={(value) => actions().setFramePadding(value, PREVIEW)}
        onCommit={(value) => actions().setFramePadding(value)}
      />
      <RangeField
        label={formatUserMessage("sidebar.inset")}
        {...SLIDER_RANGES.inset}
        value={inset}
        unit="%"
        onPreview={(value) => actions().setFrameInset(value, PREVIEW)}
        onCommit={(value) => actions().setFrameInset(value)}
      />
      <SwitchField
        label={formatUserMessage("sidebar.right.balance_spacing")}
        checked={balanced}
        onChange={(flag) => actions().setBalanceSpacing(flag)}
      />
    </SidebarSection>
  );
}

/** Corner radius and shadow strength. */
export function StyleSection({ store }: { store: EditorStoreApi }) {
  const radius = useStore(store, (state) => state.frameStyle.borderRadiusPx);
  const shadow = useStore(store, (state) => state.frameStyle.shadowPercent);
  const actions = () => store.getState();
  return (
    <SidebarSection title="Style">
      <RangeField
        label={formatUserMessage("sidebar.right.border_radius")}
        {...SLIDER_RANGES.borderRadius}
        value={radius}
        unit="px"
        onPreview={(value) => actions().setBorderRadius(value, PREVIEW)}
        onCommit={(value) => actions().setBorderRadius(value)}
      />
      <RangeField
        label="Shadow"
        {...SLIDER_RANGES.shadow}
        value={shadow}
        unit="%"
        onPreview={(value) => actions().setShadow(value, PREVIEW)}
        onCommit={(value) => actions().setShadow(value)}
      />
    </SidebarSection>
  );
}
