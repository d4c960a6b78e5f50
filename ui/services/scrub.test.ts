import { cut, scrubText } from "./scrub";

describe("scrubbing report texts", () => {
  it.each([
    ["/home/alice/project/file", "/home/<user>/project/file"],
    ["at f (/HOME/bob.smith/x.ts:1:2)", "at f (/home/<user>/x.ts:1:2)"],
    ["/Users/alice/Library/x", "/Users/<user>/Library/x"],
    ["C:\\Users\\alice\\AppData\\x", "C:\\Users\\<user>\\AppData\\x"],
    ["D:\\Users\\alice\\x", "D:\\Users\\<user>\\x"],
    ["at quillframe://app/assets/index.js:3:9", "at quillframe://quillframe.localhost/assets/index.js:3:9"],
    ["password=hunter22 next", "password=<redacted> next"],
    ['{"apiKey": "k3yValue9", "n": 1}', '{"apiKey": "<redacted>", "n": 1}'],
    ["s3_secret_access_key: abc/def+ghi", "s3_secret_access_key: <redacted>"],
    ["Authorization: Bearer abcdefgh.ijkl-mnop", "Authorization: Bearer <redacted>"],
    ["key AKIAIOSFODNN7EXAMPLE used", "key <redacted> used"],
    ["ghp_abcdefghijklmnopqrstuvwxyz0123456789", "<redacted>"],
    ["xoxb-1234567890-abcdef", "<redacted>"],
    ["sk-proj_abcdefghijklmnop1234", "<redacted>"],
    ["eyJhbGciOiJI.eyJzdWIiOiIx.SflKxwRJSMeKKF2QT4", "<redacted>"],
    ["sftp://deploy:pa55word@example.org/up", "sftp://<redacted>@example.org/up"],
    ["img data:image/png;base64,iVBORw0KGgoAAAANSUhEUg== end", "img data:image/png;base64,<redacted> end"],
    ["-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaA\n-----END OPENSSH PRIVATE KEY-----", "<private key>"],
    ["aws_secret_access_key=wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", "aws_secret_access_key=<redacted>"],
    ["key Xk9fQ2pLm7RtV4nB8sZc1YwHj6uDa3Ge", "key <redacted>"],
    ["at /work/src/components/editor/view2/CanvasViewLayer3D.tsx", "at /work/src/components/editor/view2/CanvasViewLayer3D.tsx"],
    ["a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6f7a8b9", "<redacted>"],
  ])("%s", (input, expected) => {
    expect(scrubText(input)).toBe(expected);
  });

  it("leaves ordinary error texts alone", () => {
    const text =
      "TypeError: Cannot read properties of undefined (reading 'layers')\n" +
      "    at renderLayer (quillframe://app/assets/index-D4xk2aQe.js:12:345)\n" +
      "SyntaxError: Unexpected token < in JSON at position 0";
    expect(scrubText(text)).toBe(text.replace("quillframe://app", "quillframe://quillframe.localhost"));
  });

  it("cuts to the given number of characters", () => {
    expect(cut("abcdef", 4)).toBe("abcd");
    expect(cut("abc", 4)).toBe("abc");
  });
});
