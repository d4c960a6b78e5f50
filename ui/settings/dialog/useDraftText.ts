import { useEffect, useRef, useState } from "react";

/**
 * A text field's own copy of a stored value. Every keystroke is shown at once and handed to
 * `commit`; the field follows the stored value whenever it is not being typed in, and takes it
 * back on leaving, so a refused change shows the value that is really stored.
 */
export function useDraftText(stored: string, commit: (value: string) => Promise<void> | void) {
  const [draft, setDraft] = useState(stored);
  const editing = useRef(false);
  const latestStored = useRef(stored);
  const pending = useRef<Promise<void>>(Promise.resolve());
  latestStored.current = stored;

  useEffect(() => {
    if (!editing.current) setDraft(stored);
  }, [stored]);

  return {
    value: draft,
    onFocus: () => {
      editing.current = true;
    },
    onChange: (value: string) => {
      setDraft(value);
      pending.current = Promise.resolve(commit(value));
    },
    onBlur: () => {
      editing.current = false;
      void pending.current.then(() => {
        if (!editing.current) setDraft(latestStored.current);
      });
    },
  };
}
