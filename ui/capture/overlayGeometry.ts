import type { Result } from "../services/result";
import type { VirtualDesktopBounds } from "./captureService";
import type { ShellMonitor } from "./shellMonitors";

/** A window's position and size. */
export interface WindowRect {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/** Where the overlay window goes, and whether the numbers are physical pixels. */
export interface OverlayGeometry extends WindowRect {
  readonly usePhysical: boolean;
}

export interface ImageSize {
  readonly width: number;
  readonly height: number;
}

/** Where the geometry can come from; each source may fail, and the next one is tried. */
export interface GeometrySources {
  virtualDesktopBounds(): Promise<Result<VirtualDesktopBounds>>;
  monitors(): Promise<readonly ShellMonitor[]>;
  currentMonitor(): Promise<ShellMonitor | null>;
  /** The page's screen size in logical pixels. */
  screenSize(): ImageSize;
}

async function fromCoreBounds(sources: GeometrySources): Promise<OverlayGeometry | null> {
  const bounds = await sources.virtualDesktopBounds();
  if (!bounds.ok || !(bounds.data.width > 0) || !(bounds.data.height > 0)) return null;
  return { ...bounds.data, usePhysical: true };
}

/** The rectangle around every monitor. */
export function monitorUnion(monitors: readonly ShellMonitor[]): OverlayGeometry | null {
  if (monitors.length === 0) return null;
  const left = Math.min(...monitors.map((m) => m.x));
  const top = Math.min(...monitors.map((m) => m.y));
  const right = Math.max(...monitors.map((m) => m.x + m.width));
  const bottom = Math.max(...monitors.map((m) => m.y + m.height));
  return { x: left, y: top, width: Math.max(1, right - left), height: Math.max(1, bottom - top), usePhysical: true };
}

async function fromMonitors(sources: GeometrySources): Promise<OverlayGeometry | null> {
  try {
    return monitorUnion(await sources.monitors());
  } catch {
    return null;
  }
}

async function fromCurrentMonitor(sources: GeometrySources): Promise<OverlayGeometry> {
  let monitor: ShellMonitor | null = null;
  try {
    monitor = await sources.currentMonitor();
  } catch {
    monitor = null;
  }
  if (monitor === null) return { x: 0, y: 0, ...sources.screenSize(), usePhysical: false };
  const scale = monitor.scaleFactor;
  return {
    x: monitor.x / scale,
    y: monitor.y / scale,
    width: monitor.width / scale,
    height: monitor.height / scale,
    usePhysical: false,
  };
}

/**
 * The overlay covers the core's virtual desktop when it knows one (not asked when `skipCoreBounds`),
 * else the union of the shell's monitors, else the captured image at the origin, else the
 * current monitor in logical pixels.
 */
export async function resolveOverlayGeometry(
  sources: GeometrySources,
  image: ImageSize,
  skipCoreBounds: boolean,
): Promise<OverlayGeometry> {
  const fromCore = skipCoreBounds ? null : await fromCoreBounds(sources);
  if (fromCore !== null) return fromCore;
  const union = await fromMonitors(sources);
  if (union !== null) return union;
  if (image.width > 0 && image.height > 0) return { x: 0, y: 0, width: image.width, height: image.height, usePhysical: true };
  return fromCurrentMonitor(sources);
}

/** Physical geometry divided by the page's device pixel ratio (1 when unknown) and rounded; logical geometry as it is. */
export function toLogicalGeometry(geometry: OverlayGeometry, devicePixelRatio: number): WindowRect {
  const { x, y, width, height } = geometry;
  if (!geometry.usePhysical) return { x, y, width, height };
  const ratio = Number.isFinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1;
  return {
    x: Math.round(x / ratio),
    y: Math.round(y / ratio),
    width: Math.round(width / ratio),
    height: Math.round(height / ratio),
  };
}
