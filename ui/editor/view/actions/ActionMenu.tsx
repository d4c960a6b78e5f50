import { useEffect, useRef, type KeyboardEvent, type ReactNode } from "react";

interface ActionMenuProps {
  /** The trigger's content: icon and text. */
  label: ReactNode;
  ariaLabel: string;
  title?: string;
  disabled: boolean;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The entries: `ActionMenuItem`s. */
  children: ReactNode;
}

const ITEM_SELECTOR = '[role="menuitem"]:not(:disabled)';

/** Moves the focus between the enabled entries with the arrow keys, Home and End. */
function moveFocus(menu: HTMLElement, key: string): boolean {
  const items = [...menu.querySelectorAll<HTMLElement>(ITEM_SELECTOR)];
  if (items.length === 0) return false;
  const index = items.indexOf(document.activeElement as HTMLElement);
  const next =
    key === "ArrowDown" ? items[(index + 1) % items.length]
    : key === "ArrowUp" ? items[(index - 1 + items.length) % items.length]
    : key === "Home" ? items[0]
    : key === "End" ? items[items.length - 1]
    : undefined;
  next?.focus();
  return next !== undefined;
}

/**
 * A button that opens a menu above it. While open, a press anywhere outside closes it, and
 * Escape closes it and puts the focus back on the button (and goes no further).
 */
export function ActionMenu({ label, ariaLabel, title, disabled, open, onOpenChange, children }: ActionMenuProps) {
  const root = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return undefined;
    menu.current?.querySelector<HTMLElement>(ITEM_SELECTOR)?.focus();
    const onPress = (event: PointerEvent) => {
      if (!(event.target instanceof Node) || !root.current?.contains(event.target)) onOpenChange(false);
    };
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopPropagation();
      onOpenChange(false);
      trigger.current?.focus();
    };
    document.addEventListener("pointerdown", onPress, true);
    window.addEventListener("keydown", onKey, true);
    return () => {
      document.removeEventListener("pointerdown", onPress, true);
      window.removeEventListener("keydown", onKey, true);
    };
  }, [open, onOpenChange]);

  const onMenuKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (menu.current !== null && moveFocus(menu.current, event.key)) event.preventDefault();
  };

  return (
    <div className="qf-action-menu" ref={root}>
      <button
        ref={trigger}
        type="button"
        className="qf-action-button"
        aria-label={ariaLabel}
        title={title}
        aria-haspopup="menu"
        aria-expanded={open}
        disabled={disabled}
        onClick={() => onOpenChange(!open)}
      >
        {label}
      </button>
      {open ? (
        <div ref={menu} className="qf-action-menu-list" role="menu" aria-label={ariaLabel} onKeyDown={onMenuKeyDown}>
          {children}
        </div>
      ) : null}
    </div>
  );
}

interface ActionMenuItemProps {
  icon: ReactNode;
  children: ReactNode;
  disabled?: boolean;
  onSelect?: () => void;
}

export function ActionMenuItem({ icon, children, disabled = false, onSelect }: ActionMenuItemProps) {
  return (
    <button type="button" role="menuitem" className="qf-action-menu-item" disabled={disabled} onClick={onSelect}>
      {icon}
      <span className="qf-action-menu-text">{children}</span>
    </button>
  );
}
