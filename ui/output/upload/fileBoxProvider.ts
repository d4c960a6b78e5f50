import { fail, ok, type Result } from "../../services/result";
import { appendPng, uploadFileName } from "./pngFormPart";
import { UPLOAD_HOSTS } from "./uploadHosts";
import type { UploadProvider, UploadProviderContext } from "./uploadTypes";

interface FileBox {
  readonly id: "catbox" | "litterbox";
  readonly name: string;
  readonly url: string;
  /** Form fields sent before the file, in order. */
  readonly fields: readonly (readonly [string, string])[];
}

const CATBOX: FileBox = {
  id: "catbox",
  name: "Catbox",
  url: `${UPLOAD_HOSTS.catbox}/user/api.php`,
  fields: [["reqtype", "fileupload"]],
};

const LITTERBOX: FileBox = {
  id: "litterbox",
  name: "Litterbox",
  url: `${UPLOAD_HOSTS.litterbox}/resources/internals/api.php`,
  // The host keeps the file for 72 hours.
  fields: [
    ["reqtype", "fileupload"],
    ["time", "72h"],
  ],
};

/** catbox and litterbox: a form POST whose reply body is the link itself. */
export class FileBoxProvider implements UploadProvider {
  constructor(private readonly box: FileBox) {}

  get id() {
    return this.box.id;
  }

  async upload(pngBase64: string, context: UploadProviderContext): Promise<Result<string>> {
    const form = new FormData();
    for (const [name, value] of this.box.fields) form.append(name, value);
    appendPng(form, "fileToUpload", pngBase64, uploadFileName(context.options?.filename));
    const reply = await context.fetchFn(this.box.url, { method: "POST", body: form });
    if (!reply.ok) return fail(`${this.box.name} upload failed (${reply.status})`);
    const text = (await reply.text()).trim();
    if (text.startsWith("http")) return ok(text);
    return fail(text === "" ? `${this.box.name} response missing link` : text);
  }
}

export const createCatboxProvider = () => new FileBoxProvider(CATBOX);
export const createLitterboxProvider = () => new FileBoxProvider(LITTERBOX);
