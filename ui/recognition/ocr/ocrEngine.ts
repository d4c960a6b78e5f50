/** One word of the engine's block output. */
export interface EngineWord {
  readonly text?: string | null;
  readonly bbox?: { readonly x0: number; readonly y0: number; readonly x1: number; readonly y1: number } | null;
}

/** The engine's page: its text and the nesting blocks → paragraphs → lines → words. */
export interface EnginePage {
  readonly text?: string | null;
  readonly blocks?: readonly {
    readonly paragraphs?: readonly { readonly lines?: readonly { readonly words?: readonly EngineWord[] | null }[] | null }[] | null;
  }[] | null;
}

export interface EngineWorkerOptions {
  /** Where the language data is read; absent uses the engine's remote language data. */
  readonly langPath?: string;
  readonly onError: (error: unknown) => void;
}

/** A running engine worker. */
export interface EngineWorker {
  recognize(image: string): Promise<EnginePage>;
  terminate(): void;
}

/**
 * The OCR engine as recognition uses it. `createWorker` returns the pending worker and a kill
 * switch that ends the worker thread at once, even while it is still loading.
 */
export interface OcrEngine {
  createWorker(language: string, options: EngineWorkerOptions): { readonly ready: Promise<EngineWorker>; kill(): void };
  /** Starts compiling what every worker shares ahead of the first job, where the engine has such a step. */
  precompile?(): void;
}
