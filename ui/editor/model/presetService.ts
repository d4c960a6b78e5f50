import { fail, ok, type Result } from "../../services/result";
import { copyFrameStyle, DEFAULT_FRAME_STYLE, type FrameStyle } from "./frameStyle";
import { readFrameStyle } from "./frameStyleReader";
import { isPlainObject, readJson, writeJson, type KeyValueStorage } from "./keyValueStorage";
import {
  BUILTIN_PRESETS,
  PRESET_NAME_MAX,
  copyPreset,
  getPickerVariant,
  isBuiltInPreset,
  type StylePreset,
} from "./stylePresets";
import { takeCharacters } from "./textLimit";

export const PRESETS_STORAGE_KEY = "quillframe.presets";
export const ACTIVE_STYLE_STORAGE_KEY = "quillframe.activeStyle";

/** The style in use and the preset it came from, kept across restarts. */
export interface ActiveStyleSession {
  readonly activePresetId: string | null;
  readonly frameStyle: FrameStyle;
}

export interface PresetServiceOptions {
  readonly storage: KeyValueStorage;
  /** Milliseconds since the epoch; injected so ids and `createdAt` can be fixed in tests. */
  readonly now?: () => number;
}

type PresetList = readonly StylePreset[];

/** A stored entry that cannot be used as a preset is skipped instead of breaking the list. */
function readPreset(value: unknown): StylePreset | null {
  if (!isPlainObject(value)) return null;
  const { id, name, createdAt } = value;
  const style = readFrameStyle(value.style);
  if (typeof id !== "string" || id === "" || typeof name !== "string" || style === null) return null;
  return { id, name, style, createdAt: typeof createdAt === "number" && Number.isFinite(createdAt) ? createdAt : 0 };
}

const sameName = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

export function createPresetService({ storage, now = Date.now }: PresetServiceOptions) {
  let saveCounter = 0;

  function store(presets: PresetList): Result<PresetList> {
    const written = writeJson(storage, PRESETS_STORAGE_KEY, presets, "Failed to persist presets");
    return written.ok ? ok(presets) : written;
  }

  function list(): StylePreset[] {
    const stored = readJson(storage, PRESETS_STORAGE_KEY);
    if (!Array.isArray(stored)) return [];
    const presets = stored.map(readPreset).filter((preset): preset is StylePreset => preset !== null);
    return presets.sort((a, b) => b.createdAt - a.createdAt);
  }

  function save(name: string, style: FrameStyle, presets: PresetList): Result<PresetList> {
    const trimmed = name.trim();
    if (trimmed === "") return fail("errors.preset_name_is_required");
    const createdAt = now();
    saveCounter += 1;
    const preset: StylePreset = {
      id: `preset_${createdAt}_${saveCounter}`,
      name: takeCharacters(trimmed, PRESET_NAME_MAX),
      style: copyFrameStyle(style),
      createdAt,
    };
    return store([preset, ...presets.filter((existing) => !sameName(existing.name, preset.name))]);
  }

  function remove(id: string, presets: PresetList): Result<PresetList> {
    if (isBuiltInPreset(id)) return fail("errors.built_in_presets_cannot_be_deleted");
    if (!presets.some((preset) => preset.id === id)) return fail("errors.preset_not_found");
    return store(presets.filter((preset) => preset.id !== id));
  }

  function getById(id: string, presets: PresetList): Result<StylePreset> {
    const found = BUILTIN_PRESETS.find((preset) => preset.id === id) ?? presets.find((preset) => preset.id === id);
    return found === undefined ? fail("errors.preset_not_found") : ok(copyPreset(found));
  }

  function loadActiveSession(): ActiveStyleSession {
    const fallback = { activePresetId: null, frameStyle: copyFrameStyle(DEFAULT_FRAME_STYLE) };
    const stored = readJson(storage, ACTIVE_STYLE_STORAGE_KEY);
    if (!isPlainObject(stored)) return fallback;
    const frameStyle = readFrameStyle(stored.frameStyle);
    if (frameStyle === null) return fallback;
    const { activePresetId } = stored;
    if (typeof activePresetId === "string" && activePresetId !== "") {
      const preset = getById(activePresetId, list());
      if (preset.ok) return { activePresetId: preset.data.id, frameStyle: preset.data.style };
    }
    return { activePresetId: null, frameStyle };
  }

  function saveActiveSession(activePresetId: string | null, style: FrameStyle): Result<ActiveStyleSession> {
    const session: ActiveStyleSession = { activePresetId, frameStyle: style };
    const written = writeJson(storage, ACTIVE_STYLE_STORAGE_KEY, session, "Failed to persist active style");
    return written.ok ? ok(session) : written;
  }

  return {
    listBuiltIn: (): StylePreset[] => BUILTIN_PRESETS.map(copyPreset),
    isBuiltIn: isBuiltInPreset,
    list,
    getPickerVariant,
    save,
    remove,
    getById,
    loadActiveSession,
    saveActiveSession,
  };
}

export type PresetService = ReturnType<typeof createPresetService>;
