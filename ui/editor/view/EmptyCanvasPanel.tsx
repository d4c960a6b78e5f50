import { formatUserMessage } from "../../i18n";

/** What the canvas shows before there is an image: a dashed panel and a hint near the bottom. */
export function EmptyCanvasPanel() {
  return (
    <div className="qf-canvas-empty">
      <div className="qf-canvas-empty-panel">
        <p className="qf-canvas-empty-title">{formatUserMessage("canvas.no_screenshot_yet")}</p>
        <p className="qf-canvas-empty-text">{formatUserMessage("canvas.capture_select_or_drop_an_image_to_start")}</p>
      </div>
      <p className="qf-canvas-drop-hint">{formatUserMessage("canvas.drop_an_image_here_or_select_one")}</p>
    </div>
  );
}
