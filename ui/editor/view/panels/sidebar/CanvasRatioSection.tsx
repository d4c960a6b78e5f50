import { useStore } from "zustand";
import { ASPECT_RATIO_AUTO, ASPECT_RATIOS } from "../../../model/frameStyle";
import type { EditorStoreApi } from "../../../store/editorStoreTypes";
import { Chip } from "../controls/Chip";
import { SidebarSection } from "../controls/SidebarSection";

/** "Auto" first, then every ratio in its offered order. */
export const RATIO_CHOICES: readonly { readonly id: string; readonly label: string }[] = [
  { id: ASPECT_RATIO_AUTO, label: "Auto" },
  ...ASPECT_RATIOS.map(({ id, label }) => ({ id, label })),
];

/** The aspect ratio of the whole framed picture. */
export function CanvasRatioSection({ store }: { store: EditorStoreApi }) {
  const current = useStore(store, (state) => state.frameStyle.aspectRatio);
  return (
    <SidebarSection title="Canvas">
      <div className="qf-ratio-chips">
        {RATIO_CHOICES.map(({ id, label }) => (
          <Chip key={id} active={current === id} onClick={() => store.getState().setAspectRatio(id)}>
            {label}
          </Chip>
        ))}
      </div>
    </SidebarSection>
  );
}
