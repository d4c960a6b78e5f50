import { bench, describe } from "vitest";
import { takeSnapshot } from "../ui/editor/store/editorSnapshot";
import { LAYER_COUNTS, dragOnce, storeWithDocument } from "./editor-store-fixtures";

// Run: npx vitest bench --run --config bench/vitest.bench.config.ts (scripts/bench.sh runs it).
// Cost of one committed edit (a ten-move drag of one layer, then `commitCurrentState`) beside
// a plain structural copy of the same layer list, which is what a copying undo would pay.
const options = { time: 1500, warmupTime: 500 };

for (const count of LAYER_COUNTS) {
  describe(`${count} layers`, () => {
    const { kit, layers } = storeWithDocument(count);
    const id = layers[Math.floor(count / 2)]?.id ?? "";
    let direction = 1;
    // Keeps the comparison result alive so the engine cannot drop the work.
    let _unchangedSnapshots = 0;

    bench("drag of one layer, committed", () => {
      direction = -direction;
      dragOnce(kit, id, direction);
    }, options);

    bench("structuredClone of the layer list", () => {
      structuredClone(kit.store.getState().layers);
    }, options);

    bench("JSON of the whole snapshot, twice", () => {
      const snapshot = takeSnapshot(kit.store.getState());
      if (JSON.stringify(snapshot) === JSON.stringify(kit.store.getState().history.present)) _unchangedSnapshots += 1;
    }, options);
  });
}
