/** Building blocks of settings validation: each check copies accepted fields or names the first bad one. */

export type Fields = Readonly<Record<string, unknown>>;

/** A check that returns the message of its first failure, or null when everything it looked at passed. */
export type Check = () => string | null;

/** A plain object (not an array, not a class instance). */
export function isPlainObject(value: unknown): value is Fields {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const prototype: unknown = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
}

/** A key counts as present when the record holds it with a value; `undefined` reads as absent. */
export function has(input: Fields, key: string): boolean {
  return Object.hasOwn(input, key) && input[key] !== undefined;
}

export const isBoolean = (value: unknown): value is boolean => typeof value === "boolean";
export const isString = (value: unknown): value is string => typeof value === "string";

export function isOneOf<T extends string>(list: readonly T[]) {
  return (value: unknown): value is T => typeof value === "string" && (list as readonly string[]).includes(value);
}

/**
 * Checks the present keys in order and copies the accepted values into `target`;
 * the first rejected key ends the check with its message.
 */
export function copyChecked(
  input: Fields,
  target: object,
  keys: readonly string[],
  accept: (value: unknown) => boolean,
  message: (key: string) => string,
): string | null {
  const writable = target as Record<string, unknown>;
  for (const key of keys) {
    if (!has(input, key)) continue;
    const value = input[key];
    if (!accept(value)) return message(key);
    writable[key] = value;
  }
  return null;
}

/** Runs the checks in order and returns the first failure message, or null. */
export function firstFailure(checks: readonly Check[]): string | null {
  for (const check of checks) {
    const failure = check();
    if (failure !== null) return failure;
  }
  return null;
}
