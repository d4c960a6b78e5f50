import { useEffect, useId, useRef, type FocusEvent, type KeyboardEvent } from "react";
import type { EditorStoreApi } from "../../store/editorStoreTypes";
import type { EditorTool, ShapeFillMode } from "../../store/editorTypes";
import { formatUserMessage } from "../../../i18n";
import { ShapeIcon } from "./ShapeIcon";
import { ToolButton } from "./ToolButton";
import { SHAPE_VARIANTS, type ShapeVariant } from "./toolOptions";
import { currentShapeVariant, isShapeTool, shapeButtonVariant } from "./toolbarState";
import { rovingTarget } from "./useRovingFocus";
import { useHoverMenu } from "./useHoverMenu";

interface ShapesMenuProps {
  readonly store: EditorStoreApi;
  readonly activeTool: EditorTool;
  readonly fillMode: ShapeFillMode;
}

/** The menu moves up and down with the keys the toolbar uses for left and right. */
const MENU_KEYS: Partial<Record<string, string>> = { ArrowDown: "ArrowRight", ArrowUp: "ArrowLeft", Home: "Home", End: "End" };

const menuItems = (menu: HTMLElement | null) => [...(menu?.querySelectorAll<HTMLButtonElement>("[role=menuitemradio]") ?? [])];

/**
 * The shapes button and its drop-down of rectangle and circle variants. The menu opens on
 * hover, on press and from the keyboard (Enter, Space, ArrowDown); it closes a moment after the
 * pointer leaves, on Escape, on a choice, or when the focus or a press goes elsewhere.
 */
export function ShapesMenu({ store, activeTool, fillMode }: ShapesMenuProps) {
  const wrapperRef = useRef<HTMLDivElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const focusMenuOnOpen = useRef(false);
  const returnFocusToButton = () => {
    if (menuRef.current?.contains(document.activeElement)) buttonRef.current?.focus();
  };
  const { open, setOpen, pointerEntered, pointerLeft } = useHoverMenu(returnFocusToButton);
  const current = currentShapeVariant(activeTool, fillMode);
  const menuId = useId();

  const focusMenuItem = () => {
    const items = menuItems(menuRef.current);
    (items.find((item) => item.getAttribute("aria-checked") === "true") ?? items[0])?.focus();
  };

  useEffect(() => {
    if (!open || !focusMenuOnOpen.current) return;
    focusMenuOnOpen.current = false;
    focusMenuItem();
  });

  useEffect(() => {
    if (!open) return undefined;
    const closeOnOutsidePress = (event: PointerEvent) => {
      if (!(event.target instanceof Node) || !wrapperRef.current?.contains(event.target)) setOpen(false);
    };
    document.addEventListener("pointerdown", closeOnOutsidePress, true);
    return () => document.removeEventListener("pointerdown", closeOnOutsidePress, true);
  }, [open, setOpen]);

  const close = () => {
    returnFocusToButton();
    setOpen(false);
  };

  const press = (keyboard: boolean) => {
    if (!isShapeTool(activeTool)) store.getState().setActiveTool("rect");
    focusMenuOnOpen.current = keyboard && !open;
    setOpen(!open);
  };

  const choose = (variant: ShapeVariant) => {
    const state = store.getState();
    state.setActiveTool(variant.tool);
    state.setActiveShapeFillMode(variant.fillMode);
    close();
  };

  const onButtonKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (event.key !== "ArrowDown") return;
    event.preventDefault();
    event.stopPropagation();
    if (open) {
      focusMenuItem();
      return;
    }
    focusMenuOnOpen.current = true;
    setOpen(true);
  };

  const onMenuKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    event.stopPropagation();
    if (event.key === "Escape") {
      event.preventDefault();
      close();
      return;
    }
    const items = menuItems(menuRef.current);
    const rovingKey = MENU_KEYS[event.key];
    const next = rovingKey === undefined ? null : rovingTarget(rovingKey, items.indexOf(document.activeElement as HTMLButtonElement), items.length);
    if (next === null) return;
    event.preventDefault();
    items[next]?.focus();
  };

  const closeWhenFocusLeaves = (event: FocusEvent<HTMLDivElement>) => {
    const next = event.relatedTarget;
    if (open && next instanceof Node && !wrapperRef.current?.contains(next)) setOpen(false);
  };

  return (
    <div className="qf-shapes" ref={wrapperRef} onMouseEnter={pointerEntered} onMouseLeave={pointerLeft} onBlur={closeWhenFocusLeaves}>
      <ToolButton
        buttonRef={buttonRef}
        label={formatUserMessage("toolbar.shapes_rectangle_circle")}
        tooltip={formatUserMessage("toolbar.shapes")}
        icon={<ShapeIcon variant={shapeButtonVariant(activeTool, fillMode)} />}
        pressed={isShapeTool(activeTool)}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onPress={press}
        onKeyDown={onButtonKeyDown}
      />
      {open && (
        <div className="qf-shapes-menu" id={menuId} ref={menuRef} role="menu" aria-label={formatUserMessage("toolbar.shapes")} onKeyDown={onMenuKeyDown}>
          {SHAPE_VARIANTS.map((variant) => (
            <button
              key={variant.id}
              type="button"
              role="menuitemradio"
              tabIndex={-1}
              aria-checked={variant.id === current?.id}
              className="qf-shapes-item"
              onClick={() => choose(variant)}
            >
              <ShapeIcon variant={variant} />
              <span>{variant.label}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
