/**
 * Every command and service the core registers, with the arguments it reads and the reply it
 * sends. `invoke` takes its types from here, so a misspelt name, a missing argument or a reply
 * read as the wrong shape is a compile error. A core test compares these names with the ones the
 * core registers; a command added on one side only fails it.
 */

/** A rectangle in desktop pixels. */
/** A history image found in the history folder. */
export interface SavedScreenshot {
  readonly path: string;
  readonly createdAt: number;
  readonly width: number;
  readonly height: number;
  readonly bytes: number;
}

export interface WireRect {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/** One monitor as the capture commands report it (physical pixels). */
export interface WireCaptureMonitor extends WireRect {
  readonly id: number;
  readonly name: string;
  readonly isPrimary: boolean;
  readonly scaleFactor: number;
}

/** One monitor as the window services report it (physical pixels). */
export interface WireWindowMonitor extends WireRect {
  readonly name: string;
  readonly isPrimary: boolean;
  readonly scaleFactor: number;
}

/** The capture held for the region overlay. */
export interface WirePendingCapture {
  readonly pngBase64: string;
  readonly width: number;
  readonly height: number;
}

export interface WireSize {
  readonly width: number;
  readonly height: number;
}

export interface WireCaptureEnvironment {
  readonly os: string;
  readonly isWayland: boolean;
  readonly screenRecording: string;
  readonly desktop: string;
  readonly screenshotPortal: string;
  readonly trayMayBeInvisible: boolean;
}

export interface WireWindowOptions {
  readonly label: string;
  readonly url?: string;
  readonly title?: string;
  readonly x?: number;
  readonly y?: number;
  readonly width?: number;
  readonly height?: number;
  readonly resizable?: boolean;
  readonly decorations?: boolean;
  readonly alwaysOnTop?: boolean;
  readonly skipTaskbar?: boolean;
  readonly fullscreen?: boolean;
  readonly visible?: boolean;
  readonly focus?: boolean;
  readonly center?: boolean;
  readonly transparent?: boolean;
}

export interface WireDialogFilter {
  readonly name: string;
  readonly extensions: readonly string[];
}

export interface WireDialogOptions {
  readonly title?: string;
  readonly defaultPath?: string;
  readonly filters?: readonly WireDialogFilter[];
  readonly multiple?: boolean;
  readonly directory?: boolean;
}

/** What a crash of the core left for the next start. */
export interface WireCoreCrashRecord {
  /** A signal name ("SIGSEGV") or "terminate". */
  readonly reason: string;
  /** The uncaught exception's text, when terminate had one. */
  readonly detail: string | null;
  readonly occurredAtMs: number;
}

export interface WireTrayLabels {
  readonly show: string;
  readonly capture: string;
  readonly captureDelay: string;
  readonly quit: string;
}

/** The user's own SFTP/FTP/FTPS server, as the settings keep it (secrets filled in). */
export interface WireCustomSftpUploadConfig {
  readonly enabled: boolean;
  readonly label: string;
  readonly protocol: string;
  readonly host: string;
  readonly port: number;
  readonly username: string;
  readonly authMethod: string;
  readonly password: string;
  readonly privateKeyPath: string;
  readonly privateKeyPassphrase: string;
  readonly remotePath: string;
  readonly publicBaseUrl: string;
}

/** The user's S3 bucket, as the settings keep it (secrets filled in). */
export interface WireCustomS3UploadConfig {
  readonly enabled: boolean;
  readonly label: string;
  readonly bucket: string;
  readonly region: string;
  readonly authMethod: string;
  readonly accessKeyId: string;
  readonly secretAccessKey: string;
  readonly keyPrefix: string;
  readonly publicBaseUrl: string;
  readonly endpoint: string;
}

/**
 * One upload to a remote target. `filename` null or blank gets a generated name; `uploadId`, when
 * given, names the upload for `cancel_remote_upload`.
 */
interface RemoteUploadArgs<Config> {
  readonly config: Config;
  readonly pngBase64: string;
  readonly filename: string | null;
  readonly uploadId?: string;
}

/** A window service acts on the window named by `label`, or on the caller's own window. */
interface OnWindow {
  readonly label?: string;
}

/** A request through the core's HTTP client; the body is text or, with "base64", bytes. */
export interface WireHttpRequest {
  readonly url: string;
  readonly method?: string;
  readonly headers?: Readonly<Record<string, string>>;
  readonly body?: string;
  readonly bodyEncoding?: "text" | "base64";
  readonly responseType?: "text" | "bytes";
  readonly timeoutMs?: number;
  /** Names the request for `plugin:http|cancel`. */
  readonly requestId?: string;
}

/** The reply: header names in lower case; the body as text, or Base64 for `responseType` "bytes". */
export interface WireHttpReply {
  readonly status: number;
  readonly ok: boolean;
  readonly url: string;
  readonly headers: readonly (readonly [string, string])[];
  readonly body: string;
}

type NoArgs = Record<string, never>;

interface Command<Args, Reply> {
  readonly args: Args;
  readonly result: Reply;
}

type WindowAction = Command<OnWindow, null>;
type WindowFlag = Command<OnWindow & { readonly value: boolean }, null>;
type WindowPair<A extends string, B extends string> = Command<
  OnWindow & { readonly [key in A | B]: number } & { readonly physical?: boolean },
  null
>;

export interface CoreCommands {
  capture_full: Command<NoArgs, string>;
  /** Grabs the desktop into the pending slot; on X11 the overlay window is up over it by the time of the reply. */
  capture_into_overlay: Command<NoArgs, WireSize & { readonly overlayShown: boolean }>;
  capture_region: Command<{ readonly bounds: WireRect }, string>;
  capture_via_system_ui: Command<NoArgs, string>;
  list_monitors: Command<NoArgs, WireCaptureMonitor[]>;
  get_virtual_desktop_bounds: Command<NoArgs, WireRect>;
  get_capture_environment: Command<NoArgs, WireCaptureEnvironment>;
  open_screen_recording_settings: Command<NoArgs, null>;
  set_windows_print_override: Command<{ readonly enabled: boolean }, null>;
  set_linux_print_override: Command<{ readonly enabled: boolean; readonly customBinding: string | null }, null>;

  set_pending_capture: Command<{ readonly pngBase64: string }, WireSize>;
  get_pending_capture: Command<NoArgs, WirePendingCapture | null>;
  clear_pending_capture: Command<NoArgs, null>;

  save_png_file: Command<{ readonly path: string; readonly pngBase64: string }, null>;
  /** Shows the print dialog; how it ends comes later as the "print-finished" event. */
  print_png: Command<{ readonly pngBase64: string }, { readonly dialog: "shown" | "cancelled" }>;
  save_history_screenshot: Command<{ readonly pngBase64: string }, string>;
  load_history_screenshot: Command<{ readonly path: string }, string>;
  delete_history_screenshot: Command<{ readonly path: string }, null>;
  /** The history images in the history folder, newest first, as their files and headers describe them. */
  list_history_screenshots: Command<NoArgs, readonly SavedScreenshot[]>;
  get_history_dir_path: Command<NoArgs, string>;
  open_history_folder: Command<NoArgs, null>;

  update_tray_labels: Command<{ readonly labels: WireTrayLabels }, null>;
  /** The record a crash of the previous run left, removed as it is read; null when there is none. */
  take_core_crash_record: Command<NoArgs, WireCoreCrashRecord | null>;
  /** The crash service's base address, from the program's configuration. */
  get_crash_service_url: Command<NoArgs, string>;
  quit_app: Command<NoArgs, null>;
  main_view_ready: Command<NoArgs, null>;

  "plugin:window|create": Command<WireWindowOptions, null>;
  "plugin:window|exists": Command<{ readonly label: string }, boolean>;
  "plugin:window|current_label": Command<NoArgs, string>;
  "plugin:window|await_activation": Command<NoArgs, boolean>;
  /** The calling page has painted: the shell shows it in place of its native picture. */
  "plugin:window|reveal_page": Command<NoArgs, null>;
  /** Keeps the hidden standby overlay window only while captures use the overlay. */
  "plugin:window|set_overlay_standby": Command<{ readonly enabled: boolean }, null>;
  "plugin:window|show": WindowAction;
  "plugin:window|hide": WindowAction;
  "plugin:window|minimize": WindowAction;
  "plugin:window|unminimize": WindowAction;
  "plugin:window|maximize": WindowAction;
  "plugin:window|set_focus": WindowAction;
  "plugin:window|close": WindowAction;
  "plugin:window|destroy": WindowAction;
  "plugin:window|is_visible": Command<OnWindow, boolean>;
  "plugin:window|set_size": WindowPair<"width", "height">;
  "plugin:window|set_position": WindowPair<"x", "y">;
  "plugin:window|inner_size": Command<OnWindow, WireSize & { readonly scaleFactor: number }>;
  "plugin:window|outer_position": Command<OnWindow, { readonly x: number; readonly y: number; readonly scaleFactor: number }>;
  "plugin:window|scale_factor": Command<OnWindow, number>;
  "plugin:window|set_fullscreen": WindowFlag;
  "plugin:window|set_always_on_top": WindowFlag;
  "plugin:window|set_decorations": WindowFlag;
  "plugin:window|set_skip_taskbar": WindowFlag;
  "plugin:window|available_monitors": Command<NoArgs, WireWindowMonitor[]>;
  "plugin:window|current_monitor": Command<OnWindow, WireWindowMonitor | null>;

  "plugin:opener|open_url": Command<{ readonly url: string }, null>;
  "plugin:opener|open_path": Command<{ readonly path: string }, null>;

  "plugin:image|from_bytes": Command<{ readonly bytes: string }, number>;
  "plugin:image|size": Command<{ readonly rid: number }, WireSize>;
  "plugin:image|png": Command<{ readonly rid: number }, string>;
  "plugin:image|fingerprint": Command<{ readonly rid: number }, string>;
  "plugin:image|drop": Command<{ readonly rid: number }, null>;

  "plugin:clipboard-manager|write_text": Command<{ readonly text: string; readonly label?: string }, null>;
  "plugin:clipboard-manager|write_image": Command<{ readonly image: number }, null>;
  "plugin:clipboard-manager|read_image": Command<NoArgs, number | null>;
  "plugin:clipboard-manager|clear": Command<NoArgs, null>;

  "plugin:dialog|save": Command<{ readonly options?: WireDialogOptions }, string | null>;
  "plugin:dialog|open": Command<{ readonly options?: WireDialogOptions }, string | string[] | null>;

  "plugin:event|emit": Command<{ readonly event: string; readonly payload?: unknown }, null>;

  "plugin:process|exit": Command<{ readonly code?: number }, null>;
  "plugin:process|restart": Command<NoArgs, null>;
  "plugin:path|app_data_dir": Command<NoArgs, string>;
  "plugin:app|version": Command<NoArgs, string>;

  "plugin:secrets|get": Command<{ readonly key: string }, string | null>;
  "plugin:secrets|set": Command<{ readonly key: string; readonly value: string }, null>;
  "plugin:secrets|delete": Command<{ readonly key: string }, null>;

  "plugin:http|fetch": Command<WireHttpRequest, WireHttpReply>;
  "plugin:http|cancel": Command<{ readonly requestId: string }, boolean>;

  "plugin:global-shortcut|register": Command<{ readonly shortcuts: readonly string[]; readonly handler: string }, null>;
  "plugin:global-shortcut|unregister": Command<{ readonly shortcuts: readonly string[] }, null>;
  "plugin:global-shortcut|is_registered": Command<{ readonly shortcut: string }, boolean>;

  "plugin:autostart|is_enabled": Command<NoArgs, boolean>;
  "plugin:autostart|enable": Command<NoArgs, null>;
  "plugin:autostart|disable": Command<NoArgs, null>;

  /** Replies with the public URL once the transfer has ended. */
  upload_png_via_sftp: Command<RemoteUploadArgs<WireCustomSftpUploadConfig>, string>;
  upload_png_via_s3: Command<RemoteUploadArgs<WireCustomS3UploadConfig>, string>;
  /** Stops the upload started with this `uploadId`; false when none is running. */
  cancel_remote_upload: Command<{ readonly uploadId: string }, boolean>;
}

export type CommandName = keyof CoreCommands;

/** The window services that take only the window's label and answer nothing. */
export type WindowActionName = { [K in CommandName]: CoreCommands[K] extends WindowAction ? K : never }[CommandName];
export type CommandArgs<K extends CommandName> = CoreCommands[K]["args"];
export type CommandResult<K extends CommandName> = CoreCommands[K]["result"];

/** The arguments as `invoke` takes them: optional when the command needs none. */
export type InvokeArgs<K extends CommandName> =
  Record<never, never> extends CommandArgs<K> ? [args?: CommandArgs<K>] : [args: CommandArgs<K>];

/** Sends one command to the core and resolves with its reply, or rejects with the core's error text. */
export type Invoke = <K extends CommandName>(cmd: K, ...args: InvokeArgs<K>) => Promise<CommandResult<K>>;
