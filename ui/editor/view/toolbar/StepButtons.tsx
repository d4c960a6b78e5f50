import { ListRestart } from "lucide-react";
import type { EditorStoreApi } from "../../store/editorStoreTypes";
import { formatUserMessage } from "../../../i18n";
import { ICON_SIZE, ToolButton } from "./ToolButton";
import { stepButtonTexts } from "./toolbarState";

interface StepButtonsProps {
  readonly store: EditorStoreApi;
  readonly active: boolean;
  readonly nextNumber: number;
}

/** The numbered-step tool, showing the next number, and while it is active the counter reset. */
export function StepButtons({ store, active, nextNumber }: StepButtonsProps) {
  const texts = stepButtonTexts(nextNumber);
  return (
    <>
      <ToolButton
        label={texts.label}
        title={texts.title}
        tooltip={texts.tooltip}
        icon={
          <span className="qf-step-badge" aria-hidden="true">
            {texts.iconNumber}
          </span>
        }
        pressed={active}
        onPress={() => store.getState().setActiveTool("step")}
      />
      {active && (
        <ToolButton
          label={formatUserMessage("toolbar.reset_step_counter_to_1")}
          tooltip={formatUserMessage("toolbar.reset_step_counter")}
          icon={<ListRestart size={ICON_SIZE} aria-hidden="true" />}
          onPress={() => store.getState().resetStepCounter()}
        />
      )}
    </>
  );
}
