import type { ReactNode } from "react";

interface ChipProps {
  readonly active: boolean;
  readonly onClick: () => void;
  readonly title?: string;
  readonly children: ReactNode;
}

/** A small toggle-like button of a choice group; the chosen one is marked. */
export function Chip({ active, onClick, title, children }: ChipProps) {
  return (
    <button type="button" className="qf-chip" aria-pressed={active} title={title} onClick={onClick}>
      {children}
    </button>
  );
}
