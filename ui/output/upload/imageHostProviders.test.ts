import { fakeUploadFetch, type PeerReply, type SeenRequest } from "./fakeUploadFetch";
import { createCatboxProvider, createLitterboxProvider } from "./fileBoxProvider";
import { ImgurProvider } from "./imgurProvider";
import { createFreeimageProvider, createImgBBProvider } from "./tokenSiteProvider";
import { AUTH_TOKEN_TTL_MS, BROWSER_USER_AGENT, DEFAULT_IMGUR_CLIENT_ID, type UploadFetch, type UploadProviderContext } from "./uploadTypes";

const PNG = btoa("\x89PNG\r\n\x1a\nbody");
const json = (status: number, value: unknown): PeerReply => ({ status, body: JSON.stringify(value) });
const text = (status: number, body: string): PeerReply => ({ status, body });

function contextOf(fetchFn: UploadFetch, filename?: string): UploadProviderContext {
  const unused = () => Promise.reject(new Error("not a remote upload"));
  return { fetchFn, uploadViaSftp: unused, uploadViaS3: unused, options: filename === undefined ? {} : { filename } };
}

describe("ImgurProvider", () => {
  const PAGE_WITH_SCRIPT = '<script src="https://s.imgur.com/desktop-assets/js/main.0af3c9.js"></script>';

  /** Imgur's three hosts: the page, its script and the API, with the API's status chosen per test. */
  function imgurPeer(page: string, apiReplies: PeerReply[]) {
    return fakeUploadFetch((request: SeenRequest) => {
      if (request.url === "https://imgur.com/desktop") return text(200, page);
      if (request.url === "https://s.imgur.com/desktop-assets/js/main.0af3c9.js") return text(200, 'x={ClientId:"c0ffee12"}');
      return apiReplies.shift() ?? text(500, "no more replies");
    });
  }

  const linkReply = json(200, { success: true, data: { link: "https://i.imgur.com/abc.png" } });

  it("reads the client ID from the page's script, caches it and posts the form with the browser headers", async () => {
    const provider = new ImgurProvider();
    const peer = imgurPeer(PAGE_WITH_SCRIPT, [linkReply, linkReply]);

    expect(await provider.upload(PNG, contextOf(peer.fetchFn, " shot.png "))).toEqual({ ok: true, data: "https://i.imgur.com/abc.png" });
    expect(await provider.upload(PNG, contextOf(peer.fetchFn))).toMatchObject({ ok: true });

    expect(peer.seen.map((request) => request.url)).toEqual([
      "https://imgur.com/desktop",
      "https://s.imgur.com/desktop-assets/js/main.0af3c9.js",
      "https://api.imgur.com/3/upload?client_id=c0ffee12",
      "https://api.imgur.com/3/upload?client_id=c0ffee12",
    ]);
    expect(peer.seen[0]?.headers).toEqual({ "User-Agent": BROWSER_USER_AGENT });
    const post = peer.seen[2];
    expect(post?.method).toBe("POST");
    expect(post?.headers).toEqual({ "User-Agent": BROWSER_USER_AGENT, Origin: "https://imgur.com", Referer: "https://imgur.com/" });
    expect(post?.fields).toEqual([
      ["image", "file:shot.png:image/png"],
      ["type", "file"],
      ["name", "shot.png"],
    ]);
    expect(peer.seen[3]?.fields[0]).toEqual(["image", "file:quillframe.png:image/png"]);
  });

  it("uses the fallback ID, without caching it, when the page has no script address", async () => {
    const provider = new ImgurProvider();
    const peer = imgurPeer("<html>no script</html>", [linkReply]);
    expect(await provider.upload(PNG, contextOf(peer.fetchFn))).toMatchObject({ ok: true });
    expect(peer.seen.at(-1)?.url).toBe(`https://api.imgur.com/3/upload?client_id=${DEFAULT_IMGUR_CLIENT_ID}`);
    expect(provider.clientId).toBeNull();

    const replaced = imgurPeer("<html>no script</html>", [linkReply]);
    const context = { ...contextOf(replaced.fetchFn), options: { imgurClientId: "feedbeef" } };
    await provider.upload(PNG, context);
    expect(replaced.seen.at(-1)?.url).toBe("https://api.imgur.com/3/upload?client_id=feedbeef");
  });

  it.each([
    [400, true],
    [401, true],
    [403, true],
    [429, true],
    [500, false],
  ])("a %i reply fails with its status and drops the cached ID: %s", async (status, dropped) => {
    const provider = new ImgurProvider();
    const peer = imgurPeer(PAGE_WITH_SCRIPT, [text(status, "no")]);
    expect(await provider.upload(PNG, contextOf(peer.fetchFn))).toEqual({ ok: false, error: { key: `Imgur upload failed (${status})` } });
    expect(provider.clientId).toBe(dropped ? null : "c0ffee12");
  });

  it.each([
    ["success false with data", { success: false, data: { error: "x" } }, true],
    ["no link with data", { success: true, data: {} }, true],
    ["no data at all", { success: true }, false],
  ])("a reply with %s fails with 'missing link'", async (_name, reply, dropped) => {
    const provider = new ImgurProvider();
    const peer = imgurPeer(PAGE_WITH_SCRIPT, [json(200, reply)]);
    expect(await provider.upload(PNG, contextOf(peer.fetchFn))).toEqual({ ok: false, error: { key: "Imgur response missing link" } });
    expect(provider.clientId).toBe(dropped ? null : "c0ffee12");
  });
});

describe("ImgBB and Freeimage", () => {
  const hosts = [
    { name: "ImgBB", origin: "https://imgbb.com", create: createImgBBProvider },
    { name: "Freeimage", origin: "https://freeimage.host", create: createFreeimageProvider },
  ] as const;

  function sitePeer(origin: string, page: PeerReply, uploads: PeerReply[]) {
    return fakeUploadFetch((request) => (request.url === `${origin}/` ? page : (uploads.shift() ?? text(500, "none"))));
  }

  const imageReply = json(200, { image: { url: "https://i.ibb.co/x.png" } });

  it.each(hosts)("$name: reads the token once, reuses it for four hours and posts the form", async ({ origin, create }) => {
    let now = 1_700_000_000_000;
    const provider = create(() => now);
    const peer = sitePeer(origin, text(200, 'PF.obj.config.auth_token="tok123";'), [imageReply, imageReply, imageReply]);

    expect(await provider.upload(PNG, contextOf(peer.fetchFn, "a.png"))).toEqual({ ok: true, data: "https://i.ibb.co/x.png" });
    now += AUTH_TOKEN_TTL_MS - 1;
    await provider.upload(PNG, contextOf(peer.fetchFn));
    now += 1;
    await provider.upload(PNG, contextOf(peer.fetchFn));

    expect(peer.seen.map((request) => `${request.method} ${request.url}`)).toEqual([
      `GET ${origin}/`,
      `POST ${origin}/json`,
      `POST ${origin}/json`,
      `GET ${origin}/`,
      `POST ${origin}/json`,
    ]);
    expect(peer.seen[1]?.headers).toEqual({ "User-Agent": BROWSER_USER_AGENT, Referer: `${origin}/`, "X-Requested-With": "XMLHttpRequest" });
    expect(peer.seen[1]?.fields).toEqual([
      ["source", "file:a.png:image/png"],
      ["type", "file"],
      ["action", "upload"],
      ["timestamp", "1700000000"],
      ["auth_token", "tok123"],
    ]);
  });

  it.each([
    ["ImgBB", createImgBBProvider, 'PF.obj.config.auth_token = "spaced"', "ImgBB upload failed: auth token not found"],
    ["Freeimage", createFreeimageProvider, 'PF.obj.config.auth_token = "spaced"', null],
    ["Freeimage", createFreeimageProvider, 'PF.obj.config.auth_token\t=\n"spaced"', null],
    ["Freeimage", createFreeimageProvider, "no token here", "Freeimage upload failed: auth token not found"],
  ] as const)("%s with page %j", async (_name, create, page, error) => {
    const provider = create();
    const peer = fakeUploadFetch((request) => (request.method === "GET" ? text(200, page) : imageReply));
    const outcome = await provider.upload(PNG, contextOf(peer.fetchFn));
    expect(outcome).toEqual(error === null ? { ok: true, data: "https://i.ibb.co/x.png" } : { ok: false, error: { key: error } });
    if (error === null) expect(peer.seen[1]?.fields.at(-1)).toEqual(["auth_token", "spaced"]);
  });

  it.each(hosts)("$name: a page that does not load fails with its status", async ({ name, origin, create }) => {
    const peer = sitePeer(origin, text(503, "down"), []);
    expect(await create().upload(PNG, contextOf(peer.fetchFn))).toEqual({
      ok: false,
      error: { key: `${name} upload failed: could not load page (503)` },
    });
  });

  it.each([
    [400, true],
    [401, true],
    [403, true],
    [429, false],
  ])("a %i upload reply fails with its status and drops the token: %s", async (status, dropped) => {
    for (const { name, origin, create } of hosts) {
      const provider = create();
      const peer = sitePeer(origin, text(200, 'PF.obj.config.auth_token="t"'), [text(status, "no")]);
      expect(await provider.upload(PNG, contextOf(peer.fetchFn))).toEqual({ ok: false, error: { key: `${name} upload failed (${status})` } });
      expect(provider.authToken.token).toBe(dropped ? null : "t");
    }
  });

  it.each([
    ["display_url only", { image: { display_url: "https://i.ibb.co/d.png" } }, { ok: true, data: "https://i.ibb.co/d.png" }, "t"],
    ["an error with a message", { error: { message: "Duplicated upload" } }, { ok: false, error: { key: "Duplicated upload" } }, null],
    ["an error without one", { error: { code: 1 } }, { ok: false, error: { key: "ImgBB response missing link" } }, null],
    ["neither link nor error", { status: 200 }, { ok: false, error: { key: "ImgBB response missing link" } }, "t"],
  ])("a reply with %s", async (_name, reply, outcome, token) => {
    const provider = createImgBBProvider();
    const peer = sitePeer("https://imgbb.com", text(200, 'PF.obj.config.auth_token="t"'), [json(200, reply)]);
    expect(await provider.upload(PNG, contextOf(peer.fetchFn))).toEqual(outcome);
    expect(provider.authToken.token).toBe(token);
  });
});

describe("catbox and litterbox", () => {
  it.each([
    [
      "Catbox",
      createCatboxProvider,
      "https://catbox.moe/user/api.php",
      [
        ["reqtype", "fileupload"],
        ["fileToUpload", "file:quillframe.png:image/png"],
      ],
    ],
    [
      "Litterbox",
      createLitterboxProvider,
      "https://litterbox.catbox.moe/resources/internals/api.php",
      [
        ["reqtype", "fileupload"],
        ["time", "72h"],
        ["fileToUpload", "file:quillframe.png:image/png"],
      ],
    ],
  ] as const)("%s posts its form without extra headers and takes the trimmed body as the link", async (_name, create, url, fields) => {
    const peer = fakeUploadFetch(() => text(200, "  https://files.catbox.moe/x1.png\n"));
    expect(await create().upload(PNG, contextOf(peer.fetchFn, "  "))).toEqual({ ok: true, data: "https://files.catbox.moe/x1.png" });
    expect(peer.seen).toEqual([{ url, method: "POST", headers: {}, fields }]);
  });

  it.each([
    [text(200, "Internal error: file type not allowed."), "Internal error: file type not allowed."],
    [text(200, "  \n"), "Catbox response missing link"],
    [text(412, "https://files.catbox.moe/x.png"), "Catbox upload failed (412)"],
  ])("a reply %j fails with %j", async (reply, message) => {
    const peer = fakeUploadFetch(() => reply);
    expect(await createCatboxProvider().upload(PNG, contextOf(peer.fetchFn))).toEqual({ ok: false, error: { key: message } });
  });

  it("litterbox words its failures with its own name", async () => {
    const peer = fakeUploadFetch(() => text(200, ""));
    expect(await createLitterboxProvider().upload(PNG, contextOf(peer.fetchFn))).toEqual({
      ok: false,
      error: { key: "Litterbox response missing link" },
    });
  });
});
