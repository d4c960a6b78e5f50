import { useId, type ReactNode } from "react";

interface SidebarSectionProps {
  /** Heading text; a section without one is named by its first control. */
  readonly title?: string;
  /** Shown after the heading text, such as a count. */
  readonly aside?: ReactNode;
  readonly className?: string;
  /** The heading's element id, for controls that take the heading as their label. */
  readonly headingId?: string;
  readonly children: ReactNode;
}

/** One group of controls in the right sidebar, under a small heading. */
export function SidebarSection({ title, aside, className, headingId: givenId, children }: SidebarSectionProps) {
  const ownId = useId();
  const headingId = givenId ?? ownId;
  const classes = ["qf-sidebar-section", className ?? ""].filter(Boolean).join(" ");
  return (
    <section className={classes} aria-labelledby={title === undefined ? undefined : headingId}>
      {title !== undefined && (
        <h3 className="qf-sidebar-heading" id={headingId}>
          <span>{title}</span>
          {aside}
        </h3>
      )}
      {children}
    </section>
  );
}
