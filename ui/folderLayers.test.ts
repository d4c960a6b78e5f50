import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, normalize, relative } from "node:path";
import { fileURLToPath } from "node:url";

/**
 * The UI's folders form layers: imports between them run one way. The unit is a top-level
 * folder of `ui/`, except `ui/editor` and `ui/settings`, whose subfolders are layers of their
 * own (model, store, render, view; the settings model and its dialogs). Type-only imports carry
 * no code and are left out.
 */

const uiRoot = dirname(fileURLToPath(import.meta.url));
const SPLIT_FOLDERS = new Set(["editor", "settings"]);

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return name === "node_modules" ? [] : sourceFiles(path);
    const isSource = /\.tsx?$/.test(name) && !/\.test\.tsx?$|\.testdata\.ts$|TestKit\.tsx?$/.test(name);
    return isSource ? [path] : [];
  });
}

function unitOf(path: string): string | null {
  const parts = relative(uiRoot, path).split("/");
  if (parts.length < 2 || parts[0] === "..") return null;
  const [top = "", sub = ""] = parts;
  return SPLIT_FOLDERS.has(top) && parts.length > 2 ? `${top}/${sub}` : top;
}

const RUNTIME_IMPORT = /^\s*(?:import|export)\s+(?!type\b)[^;]*?from\s+["'](\.{1,2}\/[^"']+)["']/gm;

export function folderEdges(files: readonly string[], read: (path: string) => string): Map<string, Set<string>> {
  const edges = new Map<string, Set<string>>();
  for (const file of files) {
    const from = unitOf(file);
    if (from === null) continue;
    for (const [, specifier = ""] of read(file).matchAll(RUNTIME_IMPORT)) {
      const to = unitOf(normalize(join(dirname(file), specifier)));
      if (to === null || to === from) continue;
      edges.set(from, (edges.get(from) ?? new Set()).add(to));
    }
  }
  return edges;
}

/** Strongly connected groups of more than one folder (Tarjan). */
export function folderCycles(edges: ReadonlyMap<string, ReadonlySet<string>>): string[][] {
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const cycles: string[][] = [];
  const lowOf = (node: string) => low.get(node) ?? Infinity;
  const visit = (node: string) => {
    const own = index.size;
    index.set(node, own);
    low.set(node, own);
    stack.push(node);
    for (const next of edges.get(node) ?? []) {
      const seen = index.get(next);
      if (seen === undefined) {
        visit(next);
        low.set(node, Math.min(lowOf(node), lowOf(next)));
      } else if (stack.includes(next)) {
        low.set(node, Math.min(lowOf(node), seen));
      }
    }
    if (lowOf(node) !== own) return;
    const group = stack.splice(stack.lastIndexOf(node));
    if (group.length > 1) cycles.push(group.sort());
  };
  for (const node of edges.keys()) if (!index.has(node)) visit(node);
  return cycles;
}

describe("folder layers of the UI", () => {
  const edges = folderEdges(sourceFiles(uiRoot), (path) => readFileSync(path, "utf8"));

  it("reads the imports the layers are built on", () => {
    expect(edges.get("editor/store")).toContain("editor/model");
    expect(edges.get("editor/view")).toContain("editor/store");
    expect(edges.get("shell")).toContain("services");
  });

  it("has no folder that imports, directly or through others, a folder importing it", () => {
    expect(folderCycles(edges)).toEqual([]);
  });

  it("finds a cycle through three folders, and none in a chain", () => {
    const graph = (pairs: [string, string][]) => {
      const map = new Map<string, Set<string>>();
      for (const [from, to] of pairs) map.set(from, (map.get(from) ?? new Set()).add(to));
      return map;
    };
    expect(folderCycles(graph([["a", "b"], ["b", "c"], ["c", "a"], ["c", "d"]]))).toEqual([["a", "b", "c"]]);
    expect(folderCycles(graph([["a", "b"], ["b", "c"]]))).toEqual([]);
  });

  it("leaves type-only imports out", () => {
    const files = [join(uiRoot, "output/a.ts")];
    const text = 'import type { X } from "../settings/model";\nimport { y } from "../services/result";\n';
    expect(folderEdges(files, () => text)).toEqual(new Map([["output", new Set(["services"])]]));
  });
});
