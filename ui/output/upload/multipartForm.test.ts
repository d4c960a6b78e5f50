import { describe, expect, it } from "vitest";
import { encodeMultipartForm } from "./multipartForm";

/** Every byte value, and a line that looks like a boundary, so no byte may be altered or read as a delimiter. */
const fileBytes = Uint8Array.from([...Array.from({ length: 256 }, (_, index) => index), ...new TextEncoder().encode("\r\n--x--\r\n")]);

/** Reads the encoding back with Node's own multipart parser. */
async function parsed(form: FormData): Promise<FormData> {
  const encoded = await encodeMultipartForm(form);
  return new Response(encoded.bytes, { headers: { "content-type": encoded.contentType } }).formData();
}

describe("encodeMultipartForm", () => {
  it("keeps fields in order and files byte for byte with their names and types", async () => {
    const form = new FormData();
    form.append("reqtype", "fileupload");
    form.append("fileToUpload", new Blob([fileBytes], { type: "image/png" }), "shot 1.png");
    form.append("raw", new Blob([Uint8Array.from([1, 2, 3])]), "raw.bin");
    form.append("note", "zażółć ✓");

    const back = await parsed(form);

    expect([...back.keys()]).toEqual(["reqtype", "fileToUpload", "raw", "note"]);
    expect(back.get("reqtype")).toBe("fileupload");
    expect(back.get("note")).toBe("zażółć ✓");
    const file = back.get("fileToUpload") as File;
    expect([file.name, file.type]).toEqual(["shot 1.png", "image/png"]);
    expect(new Uint8Array(await file.arrayBuffer())).toEqual(fileBytes);
    const raw = back.get("raw") as File;
    expect(raw.type).toBe("application/octet-stream");
    expect(new Uint8Array(await raw.arrayBuffer())).toEqual(Uint8Array.from([1, 2, 3]));
  });

  it("escapes quotes and line breaks in names, sends text line breaks as CRLF and closes the body", async () => {
    const form = new FormData();
    form.append('a"b\nc', "one\ntwo\rthree");
    form.append("f", new Blob(["x"], { type: "text/plain" }), 'say "hi"\r.txt');

    const encoded = await encodeMultipartForm(form, "BOUND");

    expect(encoded.contentType).toBe("multipart/form-data; boundary=BOUND");
    expect(new TextDecoder().decode(encoded.bytes)).toBe(
      "--BOUND\r\n" +
        'Content-Disposition: form-data; name="a%22b%0Ac"\r\n\r\none\r\ntwo\r\nthree\r\n' +
        "--BOUND\r\n" +
        'Content-Disposition: form-data; name="f"; filename="say %22hi%22%0D.txt"\r\nContent-Type: text/plain\r\n\r\nx\r\n' +
        "--BOUND--\r\n",
    );
  });

  it("draws a new boundary for each form", async () => {
    const [first, second] = await Promise.all([encodeMultipartForm(new FormData()), encodeMultipartForm(new FormData())]);
    expect(first.contentType).toMatch(/^multipart\/form-data; boundary=-+QuillframeFormBoundary[0-9a-f]{32}$/);
    expect(first.contentType).not.toBe(second.contentType);
  });
});
