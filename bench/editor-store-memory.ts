// Memory held by a full undo history, beside what copying the layer list per step would hold.
// Run: npx vite-node bench/editor-store-memory.ts
import { setFlagsFromString } from "node:v8";
import { runInNewContext } from "node:vm";
import { UNDO_LIMIT } from "../ui/editor/store/undoService";
import { dragOnce, storeWithDocument } from "./editor-store-fixtures";

setFlagsFromString("--expose-gc");
const collect = runInNewContext("gc") as () => void;

function heapAfterCollection(): number {
  for (let round = 0; round < 3; round += 1) collect();
  return process.memoryUsage().heapUsed;
}

/** Heap retained by what `build` returns, measured after full collections. */
function retainedBy<T>(build: () => T): { bytes: number; value: T } {
  const before = heapAfterCollection();
  const value = build();
  return { bytes: heapAfterCollection() - before, value };
}

const LAYERS = 1000;
const { kit, layers } = storeWithDocument(LAYERS);
structuredClone(layers); // warm up, so the first measurement holds no one-off allocations
const document = retainedBy(() => structuredClone(kit.store.getState().layers));
const history = retainedBy(() => {
  // Each step drags a different layer, so every entry holds a new list and one new layer.
  for (let step = 0; step < UNDO_LIMIT; step += 1) dragOnce(kit, layers[step * 7]?.id ?? "", 1);
  return kit.store.getState().history;
});
const copies = retainedBy(() => Array.from({ length: UNDO_LIMIT }, () => structuredClone(kit.store.getState().layers)));

const kib = (bytes: number) => `${(bytes / 1024).toFixed(0)} KiB`;
console.log(`undo entries: ${history.value.past.length} past, layers per entry: ${LAYERS}`);
console.log(`one layer list (structural copy):         ${kib(document.bytes)}`);
console.log(`full undo history, shared records:        ${kib(history.bytes)}`);
console.log(`${UNDO_LIMIT} structural copies of the layer list:  ${kib(copies.bytes)}`);
console.log(`history / one copy:  ${(history.bytes / document.bytes).toFixed(2)}`);
console.log(`history / ${UNDO_LIMIT} copies:  ${(history.bytes / copies.bytes).toFixed(3)}`);
// Keep everything alive until the figures are taken.
void [document.value, copies.value.length];
