/**
 * The image hosts' addresses, in one place. The core's HTTP client admits exactly these
 * endpoints; automated test runs point the host names at local peers inside the core.
 */
export const UPLOAD_HOSTS = {
  imgurWeb: "https://imgur.com",
  imgurStatic: "s.imgur.com",
  imgurApi: "https://api.imgur.com",
  imgbb: "https://imgbb.com",
  freeimage: "https://freeimage.host",
  catbox: "https://catbox.moe",
  litterbox: "https://litterbox.catbox.moe",
} as const;
