import { useEffect, useState, type RefObject } from "react";
import { decodeImageElement } from "../render/imageDecoding";
import type { Size } from "./viewLayout";

/** The natural size of the image at `url`, decoded by the view itself; results for an image that is no longer shown are dropped. */
export function useNaturalImageSize(url: string | null): Size | null {
  const [decoded, setDecoded] = useState<{ url: string; size: Size } | null>(null);
  useEffect(() => {
    if (url === null) return undefined;
    let current = true;
    void decodeImageElement(url).then((image) => {
      if (current && image !== null) setDecoded({ url, size: { width: image.naturalWidth, height: image.naturalHeight } });
    });
    return () => {
      current = false;
    };
  }, [url]);
  return decoded !== null && decoded.url === url ? decoded.size : null;
}

/** The element's content-box size, followed as it changes; null until the first measurement. */
export function useContentSize(ref: RefObject<HTMLElement | null>): Size | null {
  const [size, setSize] = useState<Size | null>(null);
  useEffect(() => {
    const element = ref.current;
    if (element === null || typeof ResizeObserver === "undefined") return undefined;
    const observer = new ResizeObserver(([entry]) => {
      if (entry === undefined) return;
      const { width, height } = entry.contentRect;
      setSize((previous) => (previous?.width === width && previous.height === height ? previous : { width, height }));
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref]);
  return size;
}
