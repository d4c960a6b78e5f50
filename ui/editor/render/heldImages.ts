/**
 * Object URLs of large captures the page holds as blobs, each with the URL the core served its
 * bytes at: the editor shows and decodes the blob without ever reading it as text, and the core
 * can be asked to write the bytes it served instead of being sent them back.
 *
 * A held image is let go (its object URL revoked, its blob freed) once nothing can show it any
 * more: the store reports the images its document and undo history can reach (`keepOnly`), and
 * work still reading an image (a load under way, a history save) pins it until it is done.
 */
export interface HeldImages {
  /**
   * An object URL of `blob`, remembered as the capture the core serves at `servedUrl`. It stays
   * until `handOver` is called for it, whatever the store reports meanwhile: the load that puts it
   * in place is still under way.
   */
  hold(blob: Blob, servedUrl: string): string;
  /** The load of a held image has ended (shown, failed or overtaken): from now on the store's reach decides. */
  handOver(url: string): void;
  /** The URL the core served the bytes behind `url` at, or null for any other URL. */
  servedUrlOf(url: string): string | null;
  /** Keeps a held image while work reads it; the returned function ends that pin. No-op for other URLs. */
  pin(url: string): () => void;
  /** Lets go of every held image outside `reachable` that no work has pinned. */
  keepOnly(reachable: ReadonlySet<string>): void;
}

export interface ObjectUrls {
  create(blob: Blob): string;
  revoke(url: string): void;
}

const BROWSER_OBJECT_URLS: ObjectUrls = {
  create: (blob) => URL.createObjectURL(blob),
  revoke: (url) => URL.revokeObjectURL(url),
};

interface Held {
  readonly servedUrl: string;
  pins: number;
  handedOver: boolean;
}

export function createHeldImages(objectUrls: ObjectUrls = BROWSER_OBJECT_URLS): HeldImages {
  const held = new Map<string, Held>();
  let reachable: ReadonlySet<string> = new Set();

  function releaseIfUnused(url: string): void {
    const image = held.get(url);
    if (image === undefined || !image.handedOver || image.pins > 0 || reachable.has(url)) return;
    held.delete(url);
    objectUrls.revoke(url);
  }

  function pin(url: string): () => void {
    const image = held.get(url);
    if (image === undefined) return () => undefined;
    image.pins += 1;
    let ended = false;
    return () => {
      if (ended) return;
      ended = true;
      image.pins -= 1;
      releaseIfUnused(url);
    };
  }

  return {
    hold(blob, servedUrl) {
      const url = objectUrls.create(blob);
      held.set(url, { servedUrl, pins: 0, handedOver: false });
      return url;
    },
    handOver(url) {
      const image = held.get(url);
      if (image === undefined) return;
      image.handedOver = true;
      releaseIfUnused(url);
    },
    servedUrlOf: (url) => held.get(url)?.servedUrl ?? null,
    pin,
    keepOnly(images) {
      reachable = images;
      for (const url of [...held.keys()]) releaseIfUnused(url);
    },
  };
}

/** The page's one set of held captures. */
export const heldImages = createHeldImages();
