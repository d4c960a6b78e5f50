/** The Quillframe mark: a quill nib inside a rounded capture frame. */
export function ProductMark({ size = 28 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 32 32" aria-hidden="true" focusable="false">
      <defs>
        <linearGradient id="qf-mark" x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stopColor="#9b82ff" />
          <stop offset="1" stopColor="#6a47f5" />
        </linearGradient>
      </defs>
      <rect x="1.5" y="1.5" width="29" height="29" rx="8" fill="url(#qf-mark)" />
      <path d="M8 12V8h4M20 8h4v4M24 20v4h-4M12 24H8v-4" fill="none" stroke="#fff" strokeOpacity="0.55" strokeWidth="2" strokeLinecap="round" />
      <path d="M21.5 9.5c-5.5 1-9.2 5.4-10.4 11.6l1.6 1.2c2.9-2.1 5.6-3.4 7.4-6.2-1.4.3-2.6.2-3.5-.2 1.9-.6 3.5-1.6 4.4-3.1-.9.1-1.7 0-2.3-.3 1.4-.8 2.3-1.8 2.8-3z" fill="#fff" />
      <path d="M11.1 21.1l-1.6 2.4" stroke="#fff" strokeWidth="1.6" strokeLinecap="round" />
    </svg>
  );
}
