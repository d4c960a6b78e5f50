import { formatUserMessage } from "../../i18n";

/** A section title followed by the muted mark "(optional)". */
export function OptionalTitle({ text }: { readonly text: string }) {
  return (
    <>
      {text} <span className="settingsOptional">{formatUserMessage("common.optional")}</span>
    </>
  );
}
