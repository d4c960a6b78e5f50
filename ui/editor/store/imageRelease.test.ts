import { describe, expect, it } from "vitest";
import { createHeldImages } from "../render/heldImages";
import { fakeEntry } from "./editorStoreTestKit";
import { addRects, createTestKit, decodeFakeImage, fakeImage, type TestKit } from "./editorStoreTestKit";
import { createHistoryLinks } from "./historyLinks";
import { UNDO_LIMIT } from "./undoService";

const A = fakeImage(10, 10, "a");
const B = fakeImage(20, 20, "b");

/** A store whose every report of reachable images is recorded; the last one is `reach()`. */
function reportingKit() {
  const reports: ReadonlySet<string>[] = [];
  const kit = createTestKit({ releaseUnreachableImages: (reachable) => reports.push(reachable) });
  return { kit, reports, reach: () => [...(reports.at(-1) ?? [])].sort() };
}

async function loadBoth(kit: TestKit) {
  await kit.store.getState().loadImageDataUrl(A);
  addRects(kit, 1);
  await kit.store.getState().loadImageDataUrl(B);
}

describe("images the editor can still show", () => {
  const cases: [string, (kit: TestKit) => Promise<void>, string[]][] = [
    ["a new store shows none", async () => undefined, []],
    ["a load keeps the image before it for undo", loadBoth, [A, B]],
    ["undo keeps the image it left for redo", async (kit) => (await loadBoth(kit), kit.store.getState().undo()), [A, B]],
    [
      "a new step after undo drops the image only redo could show",
      async (kit) => {
        await loadBoth(kit);
        kit.store.getState().undo();
        addRects(kit, 1);
      },
      [A],
    ],
    ["reset drops every image", async (kit) => (await loadBoth(kit), kit.store.getState().resetDocument()), []],
    [
      "opening a history entry keeps only its image",
      async (kit) => {
        await loadBoth(kit);
        const entry = fakeEntry("hist_c");
        kit.store.getState().restoreDocument({ ...entry, imageDataUrl: fakeImage(5, 5, "c"), historyEntryId: entry.id });
      },
      [fakeImage(5, 5, "c")],
    ],
  ];

  it.each(cases)("%s", async (_name, act, expected) => {
    const { kit, reach } = reportingKit();
    await act(kit);
    expect(reach()).toEqual([...expected].sort());
  });

  it("an image falls out once the undo history no longer reaches it, not before", async () => {
    const { kit, reach } = reportingKit();
    const images = Array.from({ length: UNDO_LIMIT + 2 }, (_, i) => fakeImage(i + 1, 1));
    for (const image of images.slice(0, -1)) await kit.store.getState().loadImageDataUrl(image);
    expect(reach()).toContain(images[0]);
    await kit.store.getState().loadImageDataUrl(images.at(-1) ?? "");
    expect(reach()).not.toContain(images[0]);
    expect(reach()).toHaveLength(UNDO_LIMIT + 1);
  });

  it("reports only when the image or the undo history changed, not for each step of a drag", async () => {
    const { kit, reports } = reportingKit();
    await kit.store.getState().loadImageDataUrl(A);
    const [id = ""] = addRects(kit, 1);
    const before = reports.length;
    for (let step = 1; step <= 10; step += 1) kit.store.getState().moveLayer(id, 1, 0, { skipHistory: true });
    kit.store.getState().setStatusMessage({ key: "status.saved" });
    expect(reports).toHaveLength(before);
    kit.store.getState().commitCurrentState();
    expect(reports).toHaveLength(before + 1);
  });
});

describe("held captures and the undo history", () => {
  it("a held capture stays while undo can show it, and goes once nothing can", async () => {
    const revoked: string[] = [];
    let made = 0;
    const held = createHeldImages({ create: () => `blob:quillframe://app/${(made += 1)}`, revoke: (url) => revoked.push(url) });
    // The fake decoder reads the size from the text; a held URL stands for a 30 × 30 image.
    const decodeImage = (url: string) => decodeFakeImage(url.startsWith("blob:") ? fakeImage(30, 30) : url);
    const kit = createTestKit({ decodeImage, releaseUnreachableImages: (reachable) => held.keepOnly(reachable) });
    const capture = held.hold(new Blob(["png"]), "quillframe://app/captures/a.png");
    await kit.store.getState().loadImageDataUrl(capture);
    held.handOver(capture);
    await kit.store.getState().loadImageDataUrl(B);
    kit.store.getState().undo();
    expect(kit.store.getState().imageDataUrl).toBe(capture);
    expect(revoked).toEqual([]);
    kit.store.getState().resetDocument();
    expect(revoked).toEqual([capture]);
    expect(held.servedUrlOf(capture)).toBeNull();
  });
});

describe("history links", () => {
  it("forgets the links of images outside the given set and keeps the others", () => {
    const links = createHistoryLinks();
    links.link(A, "hist_a");
    links.link(B, "hist_b");
    links.keepOnly(new Set([B]));
    expect([links.entryFor(A), links.entryFor(B)]).toEqual([null, "hist_b"]);
  });
});
