import type { Result } from "../../services/result";
import type { FrameStyle } from "../model/frameStyle";
import { frameStyleService } from "../model/frameStyleService";
import { snapshotsEqual, takeSnapshot } from "./editorSnapshot";
import type { EditOptions, FrameActions } from "./editorStoreTypes";
import { commitChanges, rememberStyle, type StoreContext } from "./storeContext";

interface StyleChangeRules {
  /** Failures become the status; otherwise they pass silently. */
  readonly reportsFailure: boolean;
  /** Success clears the status. */
  readonly clearsStatus: boolean;
}

const QUIET: StyleChangeRules = { reportsFailure: false, clearsStatus: false };
const REPORTED: StyleChangeRules = { reportsFailure: true, clearsStatus: true };

/**
 * Applies one frame-style change as one undo step. A hand-edited style is no longer a preset,
 * so the active preset is dropped, and the style is remembered for the next start. A preview
 * (a slider being dragged) only shows the change; the value it ends on is committed, and a
 * commit that leaves the document as its last undo step was records nothing.
 */
function changeStyle(
  ctx: StoreContext,
  change: (style: FrameStyle) => Result<FrameStyle>,
  rules: StyleChangeRules = QUIET,
  options?: EditOptions,
): boolean {
  const changed = change(ctx.get().frameStyle);
  if (!changed.ok) {
    if (rules.reportsFailure) ctx.set({ statusMessage: changed.error });
    return false;
  }
  const changes = {
    frameStyle: changed.data,
    activePresetId: null,
    ...(rules.clearsStatus ? { statusMessage: null } : {}),
  };
  if (options?.skipHistory === true) {
    ctx.set(changes);
    return true;
  }
  const state = ctx.get();
  if (snapshotsEqual(takeSnapshot({ ...state, ...changes }), state.history.present)) ctx.set(changes);
  else commitChanges(ctx, changes);
  rememberStyle(ctx, null, changed.data);
  return true;
}

export function createFrameActions(ctx: StoreContext): FrameActions {
  const service = frameStyleService;
  return {
    setFramePadding: (value, options) => void changeStyle(ctx, (style) => service.setPadding(style, value), REPORTED, options),
    setFrameInset: (value, options) => void changeStyle(ctx, (style) => service.setInset(style, value), REPORTED, options),
    setBackground: (id, custom) =>
      void changeStyle(ctx, (style) => service.setBackground(style, id, custom), REPORTED),
    setBalanceSpacing: (flag) => void changeStyle(ctx, (style) => service.setBalanceSpacing(style, flag)),
    setBorderRadius: (value, options) => void changeStyle(ctx, (style) => service.setBorderRadius(style, value), QUIET, options),
    setShadow: (value, options) => void changeStyle(ctx, (style) => service.setShadow(style, value), QUIET, options),
    setAspectRatio: (id) => void changeStyle(ctx, (style) => service.setAspectRatio(style, id)),
    setShowWatermark: (flag) => void changeStyle(ctx, (style) => service.setShowWatermark(style, flag)),
    setWatermarkText: (text) => void changeStyle(ctx, (style) => service.setWatermarkText(style, text)),
    setWatermarkImage: (dataUrl) => void changeStyle(ctx, (style) => service.setWatermarkImage(style, dataUrl)),
    async importWatermarkImageFile(file) {
      const prepared = await ctx.deps.prepareImportedImageFile(file);
      if (!prepared.ok) {
        ctx.set({ statusMessage: prepared.error });
        return;
      }
      changeStyle(ctx, (style) => service.setWatermarkImage(style, prepared.data));
      if (!ctx.get().frameStyle.showWatermark) changeStyle(ctx, (style) => service.setShowWatermark(style, true));
    },
  };
}
