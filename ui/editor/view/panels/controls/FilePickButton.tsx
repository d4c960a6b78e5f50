import { useRef, type ReactNode } from "react";

interface FilePickButtonProps {
  readonly label: string;
  readonly icon: ReactNode;
  /** The file chooser's accept list. */
  readonly accept: string;
  readonly onFile: (file: File) => void;
  readonly className?: string;
}

/**
 * A button that opens the file chooser; the first chosen file is handed on. The chooser is
 * emptied afterwards so that choosing the same file again reports it again.
 */
export function FilePickButton({ label, icon, accept, onFile, className }: FilePickButtonProps) {
  const input = useRef<HTMLInputElement>(null);
  return (
    <>
      <button type="button" className={className ?? "qf-sidebar-button"} onClick={() => input.current?.click()}>
        {icon}
        <span>{label}</span>
      </button>
      <input
        ref={input}
        className="qf-file-input"
        type="file"
        accept={accept}
        tabIndex={-1}
        aria-hidden="true"
        onChange={(event) => {
          const file = event.currentTarget.files?.[0];
          event.currentTarget.value = "";
          if (file !== undefined) onFile(file);
        }}
      />
    </>
  );
}
