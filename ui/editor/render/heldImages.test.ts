import { createHeldImages, type HeldImages } from "./heldImages";

function heldWithLog() {
  let made = 0;
  const revoked: string[] = [];
  const held = createHeldImages({ create: () => `blob:quillframe://app/${(made += 1)}`, revoke: (url) => revoked.push(url) });
  return { held, revoked };
}

describe("held images", () => {
  it("gives each held blob its own object URL and knows the served URL behind it, and nothing else", () => {
    const { held } = heldWithLog();
    const first = held.hold(new Blob(["a"]), "quillframe://app/captures/a.png");
    const second = held.hold(new Blob(["b"]), "quillframe://app/captures/b.png");
    expect([first, second]).toEqual(["blob:quillframe://app/1", "blob:quillframe://app/2"]);
    expect(held.servedUrlOf(first)).toBe("quillframe://app/captures/a.png");
    expect(held.servedUrlOf(second)).toBe("quillframe://app/captures/b.png");
    expect(held.servedUrlOf("data:image/png;base64,AAAA")).toBeNull();
    expect(held.servedUrlOf("blob:quillframe://app/3")).toBeNull();
  });

  // Steps on one held image "I" (the first object URL); "reach I" / "reach none" is the store
  // reporting what its document and undo history can show; "pin" / "unpin" a save reading it.
  type Step = "handOver" | "reach I" | "reach none" | "pin" | "unpin";
  const cases: [string, Step[], boolean][] = [
    ["a shown image stays", ["reach I", "handOver"], false],
    ["an image that leaves the undo history goes", ["reach I", "handOver", "reach none"], true],
    ["a load still under way keeps its image whatever the store reports", ["reach none"], false],
    ["a load that ended without showing its image lets it go", ["reach none", "handOver"], true],
    ["a load that ended without any report from the store lets it go", ["handOver"], true],
    ["a pinned image outlives its reach until the pin ends", ["reach I", "handOver", "pin", "reach none"], false],
    ["the end of the pin then lets it go", ["reach I", "handOver", "pin", "reach none", "unpin"], true],
    ["the end of a pin keeps an image still in reach", ["reach I", "handOver", "pin", "unpin"], false],
  ];

  it.each(cases)("%s", (_name, steps, released) => {
    const { held, revoked } = heldWithLog();
    const image = held.hold(new Blob(["a"]), "quillframe://app/captures/a.png");
    const pins: (() => void)[] = [];
    const run: Record<Step, (h: HeldImages) => void> = {
      handOver: (h) => h.handOver(image),
      "reach I": (h) => h.keepOnly(new Set([image, "data:image/png;base64,AAAA"])),
      "reach none": (h) => h.keepOnly(new Set(["data:image/png;base64,AAAA"])),
      pin: (h) => pins.push(h.pin(image)),
      unpin: () => pins.pop()?.(),
    };
    for (const step of steps) run[step](held);
    expect(revoked).toEqual(released ? [image] : []);
    expect(held.servedUrlOf(image)).toBe(released ? null : "quillframe://app/captures/a.png");
  });

  it("ends each pin once: a second call of the same pin's end leaves another pin in force", () => {
    const { held, revoked } = heldWithLog();
    const image = held.hold(new Blob(["a"]), "quillframe://app/captures/a.png");
    held.keepOnly(new Set([image]));
    held.handOver(image);
    const first = held.pin(image);
    const second = held.pin(image);
    held.keepOnly(new Set());
    first();
    first();
    expect(revoked).toEqual([]);
    second();
    expect(revoked).toEqual([image]);
  });

  it("lets go of only the held images outside the reach, and ignores pins of URLs it does not hold", () => {
    const { held, revoked } = heldWithLog();
    const [a = "", b = "", c = ""] = ["a", "b", "c"].map((name) => held.hold(new Blob([name]), `quillframe://app/captures/${name}.png`));
    held.keepOnly(new Set([a, c]));
    for (const url of [a, b, c]) held.handOver(url);
    held.pin("blob:quillframe://app/99")();
    expect(revoked).toEqual([b]);
    held.keepOnly(new Set([c]));
    expect(revoked).toEqual([b, a]);
  });
});
