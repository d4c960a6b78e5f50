/**
 * The multipart/form-data encoding of a form, written here because WebKitGTK cannot read a
 * FormData body back ("Unable to read form data blob") when the core is to send the bytes.
 */

export interface EncodedForm {
  /** "multipart/form-data; boundary=…" */
  readonly contentType: string;
  readonly bytes: Uint8Array<ArrayBuffer>;
}

const encoder = new TextEncoder();

function randomBoundary(): string {
  const random = crypto.getRandomValues(new Uint8Array(16));
  return `----QuillframeFormBoundary${Array.from(random, (byte) => byte.toString(16).padStart(2, "0")).join("")}`;
}

/** A name or file name inside the quoted Content-Disposition parameters, escaped as browsers do. */
const quoted = (text: string) => `"${text.replace(/\r/g, "%0D").replace(/\n/g, "%0A").replace(/"/g, "%22")}"`;

/** Line breaks in text values are sent as CRLF, as browsers send them. */
const withCrlf = (text: string) => text.replace(/\r\n|\r|\n/g, "\r\n");

async function partOf(name: string, value: FormDataEntryValue): Promise<Uint8Array[]> {
  if (typeof value === "string") {
    return [encoder.encode(`Content-Disposition: form-data; name=${quoted(name)}\r\n\r\n${withCrlf(value)}`)];
  }
  const type = value.type === "" ? "application/octet-stream" : value.type;
  const head = `Content-Disposition: form-data; name=${quoted(name)}; filename=${quoted(value.name)}\r\nContent-Type: ${type}\r\n\r\n`;
  return [encoder.encode(head), new Uint8Array(await value.arrayBuffer())];
}

/** The form's fields and files, in order, as multipart/form-data bytes. */
export async function encodeMultipartForm(form: FormData, boundary: string = randomBoundary()): Promise<EncodedForm> {
  const pieces: Uint8Array[] = [];
  for (const [name, value] of form.entries()) {
    pieces.push(encoder.encode(`--${boundary}\r\n`), ...(await partOf(name, value)), encoder.encode("\r\n"));
  }
  pieces.push(encoder.encode(`--${boundary}--\r\n`));
  const bytes = new Uint8Array(pieces.reduce((total, piece) => total + piece.length, 0));
  let offset = 0;
  for (const piece of pieces) {
    bytes.set(piece, offset);
    offset += piece.length;
  }
  return { contentType: `multipart/form-data; boundary=${boundary}`, bytes };
}
