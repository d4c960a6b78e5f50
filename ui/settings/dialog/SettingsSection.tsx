import { useId, type ReactNode } from "react";

interface SettingsSectionProps {
  readonly title: ReactNode;
  readonly children: ReactNode;
}

/** One titled group of controls in a settings tab. */
export function SettingsSection({ title, children }: SettingsSectionProps) {
  const headingId = useId();
  return (
    <section className="settingsSection" aria-labelledby={headingId}>
      <h3 className="settingsSectionTitle" id={headingId}>
        {title}
      </h3>
      {children}
    </section>
  );
}
