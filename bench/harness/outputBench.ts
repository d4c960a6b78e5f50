// Bench entry run inside the app's main page (see bench/support/pageHarness.ts), through the
// page's real store wiring and command channel:
//   - copyBench: the Copy action (`copyExport`: flatten, then the clipboard through the core) on a
//     fresh full-screen capture with 50 layers, beside `save_png_file` of the same PNG;
//   - historyBench: a fresh capture loaded as the capture flow loads it, timing when the editor
//     canvas shows it and when its history entry (file + thumbnail + list) is saved, with the
//     page's load follow-ups as wired and with them left out, to see whether they delay the image.
import { createElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { captureService } from "../../ui/capture/captureService";
import { layerService } from "../../ui/editor/model/layerService";
import { exportService } from "../../ui/editor/render/exportService";
import { createEditorStore } from "../../ui/editor/store/editorStore";
import type { EditorStoreApi } from "../../ui/editor/store/editorStoreTypes";
import { createPageEditorDeps, editorStore } from "../../ui/editor/store/editorStoreWiring";
import { EditorCanvas } from "../../ui/editor/view/EditorCanvas";
import { createCaptureCopyFollower } from "../../ui/output/loadFollowers";
import { createPageOutput } from "../../ui/output/pageOutput";
import { pageChannel } from "../../ui/services/coreChannel";

const { invoke } = pageChannel;
import { documentLayers, nextFrame } from "./benchDocument";

interface CommandRecord {
  readonly cmd: string;
  readonly sentAt: number;
  repliedAt: number | null;
}

interface MessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

const commandLog: CommandRecord[] = [];
/**
 * The instrumented handler, held for the page's lifetime: the engine may drop a host object's
 * script wrapper (and the property set on it) once nothing references it, and hand out a new one.
 */
let instrumentedHandler: MessageHandler | null = null;

/**
 * Notes when each command leaves the page and when its reply arrives, by wrapping the message
 * handler's postMessage on the handler object itself. False when the engine does not allow it.
 */
function instrumentChannel(): boolean {
  const handlers = (window as unknown as { webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> } }).webkit
    ?.messageHandlers;
  const handler = handlers?.quillframe;
  if (handler === undefined) return false;
  const original = handler.postMessage.bind(handler);
  const timed = (message: unknown): Promise<unknown> => {
    const record: CommandRecord = { cmd: String((message as { cmd?: unknown }).cmd), sentAt: performance.now(), repliedAt: null };
    commandLog.push(record);
    const reply = original(message);
    const settle = () => {
      record.repliedAt = performance.now();
    };
    reply.then(settle, settle);
    return reply;
  };
  try {
    Object.defineProperty(handler, "postMessage", { value: timed, configurable: true, writable: true });
  } catch {
    return false;
  }
  instrumentedHandler = handler;
  return handlers?.quillframe?.postMessage === timed;
}

const channelTimed = instrumentChannel();

function channelStillTimed(): boolean {
  const handlers = (window as unknown as { webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> } }).webkit
    ?.messageHandlers;
  return instrumentedHandler !== null && handlers?.quillframe === instrumentedHandler;
}

async function freshCapture(): Promise<string> {
  const payload = await captureService.captureFullScreen();
  if (!payload.ok) throw new Error(`capture_full failed: ${payload.error.key}`);
  return `data:image/png;base64,${payload.data}`;
}

async function imageSize(dataUrl: string): Promise<{ width: number; height: number }> {
  const image = new Image();
  image.src = dataUrl;
  await image.decode();
  return { width: image.naturalWidth, height: image.naturalHeight };
}

async function timed<T>(work: () => Promise<T>): Promise<{ ms: number; value: T }> {
  const start = performance.now();
  const value = await work();
  return { ms: performance.now() - start, value };
}

function base64Of(dataUrl: string): string {
  return dataUrl.slice(dataUrl.indexOf(",") + 1);
}

export interface CopyFigures {
  readonly width: number;
  readonly height: number;
  readonly copyMs: number[];
  readonly composeMs: number[];
  /** The clipboard part alone: the page's copy of the already flattened PNG (no timed clear). */
  readonly clipboardMs: number[];
  readonly saveFileMs: number[];
  /** Per command the copy sent, its time from sent to answered (empty when the channel is not timed). */
  readonly copyCommandsMs: Record<string, number[]>;
  pngBase64: string;
}

/** Time from sent to answered of each command sent since `firstCommand`, added to `into` by name. */
function addCommandTimes(firstCommand: number, into: Record<string, number[]>): void {
  for (const record of commandLog.slice(firstCommand)) {
    if (record.repliedAt !== null) (into[record.cmd] ??= []).push(record.repliedAt - record.sentAt);
  }
}

/** `rounds` copies (after one untimed) of a fresh capture with 50 layers (5 blur, 5 noise). */
async function copyBench(rounds: number, savePath: string): Promise<CopyFigures> {
  const capture = await freshCapture();
  const { width, height } = await imageSize(capture);
  const store = editorStore;
  store.getState().restoreDocument({
    imageDataUrl: capture,
    width,
    height,
    snapshot: { layers: documentLayers(50, 5, width, height), frameStyle: store.getState().frameStyle },
    historyEntryId: null,
  });
  const figures: CopyFigures = { width, height, copyMs: [], composeMs: [], clipboardMs: [], saveFileMs: [], copyCommandsMs: {}, pngBase64: "" };
  const output = createPageOutput();
  for (let round = 0; round <= rounds; round += 1) {
    const firstCommand = commandLog.length;
    const copy = await timed(() => store.getState().copyExport());
    if (round > 0) addCommandTimes(firstCommand, figures.copyCommandsMs);
    const status = store.getState().statusMessage?.key ?? "no status";
    if (!status.startsWith("status.copied_to_clipboard")) throw new Error(`the copy ended with "${status}"`);
    const { imageDataUrl, imageNaturalWidth, imageNaturalHeight, frameStyle, layers } = store.getState();
    const compose = await timed(() => exportService.composePngDataUrl({ imageDataUrl, imageNaturalWidth, imageNaturalHeight, frameStyle, layers }));
    if (!compose.value.ok) throw new Error(`the export failed: ${compose.value.error.key}`);
    const pngBase64 = base64Of(compose.value.data);
    const composed = compose.value.data;
    const clipboard = await timed(() => output.copyImage(composed, false));
    if (!clipboard.value.ok) throw new Error(`the clipboard copy failed: ${clipboard.value.error.key}`);
    const save = await timed(() => invoke("save_png_file", { path: savePath, pngBase64 }));
    if (round === 0) continue;
    figures.copyMs.push(copy.ms);
    figures.composeMs.push(compose.ms);
    figures.clipboardMs.push(clipboard.ms);
    figures.saveFileMs.push(save.ms);
    figures.pngBase64 = pngBase64;
  }
  return figures;
}

const CLIPBOARD_WRITE = "plugin:clipboard-manager|write_image";

type Variant = "as-wired" | "without-history" | "without-follow-ups";
const VARIANTS: readonly Variant[] = ["as-wired", "without-history", "without-follow-ups"];

/** The page's store as wired, or one built from the same parts with load follow-ups left out. */
function storeFor(variant: Variant): EditorStoreApi {
  if (variant === "as-wired") return editorStore;
  const copyFollower = createCaptureCopyFollower({ exportPng: exportService.composePngDataUrl, output: createPageOutput() });
  return createEditorStore({
    ...createPageEditorDeps(),
    hooks: { afterImageLoad: variant === "without-history" ? [copyFollower] : [] },
  });
}

export interface LoadRound {
  readonly variant: Variant;
  /** From `loadImageDataUrl` to the frame in which the canvas first holds the decoded image. */
  readonly shownMs: number;
  /** When `loadImageDataUrl` resolved (the image is in the store and the follow-ups have started). */
  readonly loadedMs: number;
  /** When `save_history_screenshot` left the page and when its reply came (NaN: not sent or not seen). */
  readonly historySentMs: number;
  readonly historyRepliedMs: number;
  /** When the history entry was attached to the document (NaN without the history follow-up). */
  readonly historyAttachedMs: number;
  /** When the copy of the capture to the clipboard was answered (NaN without it). */
  readonly clipboardRepliedMs: number;
}

function shows(container: HTMLElement, dataUrl: string): boolean {
  const image = container.querySelector<HTMLImageElement>(".qf-canvas-image");
  return image !== null && image.complete && image.naturalWidth > 0 && image.getAttribute("src") === dataUrl;
}

async function until(condition: () => boolean, what: string): Promise<number> {
  const start = performance.now();
  while (!condition()) {
    await nextFrame();
    if (performance.now() - start > 60_000) throw new Error(`timed out waiting for ${what}`);
  }
  return performance.now();
}

/**
 * Waits until the round's follow-ups are over, so they do not spill into the next round: the
 * clipboard write (when the copy follow-up runs) has been sent, every command has been answered,
 * and none has been sent for a second.
 */
async function settle(firstCommand: number, copies: boolean): Promise<void> {
  const calls = () => commandLog.slice(firstCommand);
  if (copies) await until(() => calls().some((record) => record.cmd === CLIPBOARD_WRITE), "the copy to the clipboard");
  for (;;) {
    await until(() => calls().every((record) => record.repliedAt !== null), "the commands of the round");
    const lastReply = Math.max(0, ...calls().map((record) => record.repliedAt ?? 0));
    if (performance.now() - lastReply >= 1000) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function loadRound(root: Root, container: HTMLElement, variant: Variant, store: EditorStoreApi): Promise<LoadRound> {
  const capture = await freshCapture();
  store.getState().resetDocument();
  root.render(createElement(EditorCanvas, { key: variant, store, layers: layerService }));
  for (let frame = 0; frame < 10; frame += 1) await nextFrame();
  const firstCommand = commandLog.length;
  const start = performance.now();
  let loadedAt = NaN;
  const loading = store
    .getState()
    .loadImageDataUrl(capture, { source: "capture", status: { key: "status.full_screen_captured" } })
    .then(() => {
      loadedAt = performance.now();
    });
  const shownAt = await until(() => shows(container, capture), "the capture on the canvas");
  await loading;
  const attachedAt = variant === "as-wired" ? await until(() => store.getState().currentHistoryEntryId !== null, "the history entry") : NaN;
  await settle(firstCommand, variant !== "without-follow-ups");
  const calls = commandLog.slice(firstCommand);
  const history = calls.find((record) => record.cmd === "save_history_screenshot");
  const clipboard = calls.find((record) => record.cmd === CLIPBOARD_WRITE);
  const since = (at: number | null | undefined) => (at === null || at === undefined ? NaN : at - start);
  return {
    variant,
    shownMs: shownAt - start,
    loadedMs: loadedAt - start,
    historySentMs: since(history?.sentAt),
    historyRepliedMs: since(history?.repliedAt),
    historyAttachedMs: since(attachedAt),
    clipboardRepliedMs: since(clipboard?.repliedAt),
  };
}

export interface HistoryFigures {
  readonly channelTimed: boolean;
  readonly rounds: LoadRound[];
  readonly saveFileMs: number[];
  pngBase64: string;
}

/** `rounds` rounds (after one untimed) of each variant in turn, each on a fresh capture. */
async function historyBench(rounds: number, savePath: string): Promise<HistoryFigures> {
  const container = document.createElement("div");
  container.style.cssText = "position:fixed;inset:0;display:flex;z-index:1000;background:#fff";
  document.body.appendChild(container);
  const pageRoot = document.getElementById("root");
  if (pageRoot !== null) pageRoot.style.display = "none";
  const root = createRoot(container);
  const stores = new Map(VARIANTS.map((variant) => [variant, storeFor(variant)] as const));
  const figures: HistoryFigures = { channelTimed, rounds: [], saveFileMs: [], pngBase64: "" };
  try {
    for (let round = 0; round <= rounds; round += 1) {
      for (const variant of VARIANTS) {
        const store = stores.get(variant);
        if (store === undefined) continue;
        const result = await loadRound(root, container, variant, store);
        if (round > 0) figures.rounds.push(result);
      }
      const capture = base64Of(await freshCapture());
      const save = await timed(() => invoke("save_png_file", { path: savePath, pngBase64: capture }));
      if (round > 0) figures.saveFileMs.push(save.ms);
      figures.pngBase64 = capture;
    }
  } finally {
    root.unmount();
    container.remove();
    if (pageRoot !== null) pageRoot.style.display = "";
  }
  return { ...figures, channelTimed: channelTimed && channelStillTimed() };
}

Object.assign(window, { quillframeOutputBench: { copyBench, historyBench, instrumentedHandler } });
