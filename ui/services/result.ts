/** A user-facing message: a catalogue key (or a plain sentence shown as it stands) with optional parameters. */
export interface MessageRecord {
  key: string;
  params?: Record<string, string | number>;
}

export type Result<T> = { ok: true; data: T } | { ok: false; error: MessageRecord };

export function ok<T>(data: T): Result<T> {
  return { ok: true, data };
}

export function fail<T = never>(key: string, params?: Record<string, string | number>): Result<T> {
  return { ok: false, error: params === undefined ? { key } : { key, params } };
}

export function failWith<T = never>(error: MessageRecord): Result<T> {
  return { ok: false, error };
}
