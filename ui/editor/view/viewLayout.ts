import type { FrameGeometry } from "../model/frameGeometry";

/** Fixed padding of the scroll area around the frame, in screen pixels. */
export const SCROLL_PADDING = { top: 72, right: 16, bottom: 88, left: 16 } as const;
/** The scroll area's inner size until it has been measured. */
export const DEFAULT_INNER_SIZE = { width: 800, height: 600 } as const;

/** The space inside the scroll area's padding, from its measured size (the default before any). */
export function innerSize(measured: { width: number; height: number } | null): { width: number; height: number } {
  if (measured === null) return DEFAULT_INNER_SIZE;
  return {
    width: Math.max(0, measured.width - SCROLL_PADDING.left - SCROLL_PADDING.right),
    height: Math.max(0, measured.height - SCROLL_PADDING.top - SCROLL_PADDING.bottom),
  };
}

const FIT_MARGIN = 32;
const MIN_AVAILABLE = { width: 180, height: 160 } as const;

export interface Size {
  readonly width: number;
  readonly height: number;
}

export interface Box {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/** Where the framed picture sits on screen, in screen pixels. */
export interface ViewLayout {
  readonly scale: number;
  readonly frame: Size;
  readonly frameRadius: number;
  readonly frameShadow: string;
  readonly content: Box;
  readonly contentRadius: number;
  /** Screen pixels per image pixel, across and down (they differ when the image is stretched). */
  readonly imageScaleX: number;
  readonly imageScaleY: number;
}

/**
 * Fits the frame into the scroll area without ever enlarging it, then applies the zoom. The
 * frame's shadow offset is in screen pixels; its blur grows with the scale.
 */
export function computeViewLayout(geometry: FrameGeometry, image: Size, inner: Size, zoom: number, shadowPercent: number): ViewLayout {
  const availableWidth = Math.max(MIN_AVAILABLE.width, inner.width - FIT_MARGIN);
  const availableHeight = Math.max(MIN_AVAILABLE.height, inner.height - FIT_MARGIN);
  const scale = Math.min(1, availableWidth / geometry.outerWidth, availableHeight / geometry.outerHeight) * zoom;
  const content = {
    x: geometry.contentX * scale,
    y: geometry.contentY * scale,
    width: geometry.contentWidth * scale,
    height: geometry.contentHeight * scale,
  };
  const offsetY = 8 + shadowPercent / 10;
  const blur = 12 + geometry.shadowBlur * scale;
  return {
    scale,
    frame: { width: geometry.outerWidth * scale, height: geometry.outerHeight * scale },
    frameRadius: Math.max(geometry.borderRadiusPx * scale + 2, 4),
    frameShadow: `0 ${offsetY}px ${blur}px rgba(0, 0, 0, ${geometry.shadowOpacity})`,
    content,
    contentRadius: geometry.borderRadiusPx * scale,
    imageScaleX: content.width / image.width,
    imageScaleY: content.height / image.height,
  };
}
