// The page's upload dispatcher over the core's HTTP client and upload commands.
import { pageChannel } from "../../services/coreChannel";
import { createRemoteUploads } from "./remoteUploads";
import { createBrowserFetch, createShellFetch } from "./shellFetch";
import { createUploadDispatcher } from "./uploadDispatcher";

export const pageUploadDispatcher = createUploadDispatcher({
  fetchFor: (signal) => (pageChannel.isDesktopShell() ? createShellFetch(pageChannel, signal) : createBrowserFetch(signal)),
  remoteFor: (signal) => createRemoteUploads(pageChannel, signal),
});
