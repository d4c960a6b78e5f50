import { createHeldImages } from "./heldImages";

describe("held images", () => {
  it("gives each held blob its own object URL and knows the served URL behind it, and nothing else", () => {
    let made = 0;
    const held = createHeldImages(() => `blob:quillframe://app/${(made += 1)}`);
    const first = held.hold(new Blob(["a"]), "quillframe://app/captures/a.png");
    const second = held.hold(new Blob(["b"]), "quillframe://app/captures/b.png");
    expect([first, second]).toEqual(["blob:quillframe://app/1", "blob:quillframe://app/2"]);
    expect(held.servedUrlOf(first)).toBe("quillframe://app/captures/a.png");
    expect(held.servedUrlOf(second)).toBe("quillframe://app/captures/b.png");
    expect(held.servedUrlOf("data:image/png;base64,AAAA")).toBeNull();
    expect(held.servedUrlOf("blob:quillframe://app/3")).toBeNull();
  });
});
