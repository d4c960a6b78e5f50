import { fail, ok } from "./result";

describe("result records", () => {
  it("keeps parameters only when given", () => {
    expect(ok(3)).toEqual({ ok: true, data: 3 });
    expect(fail("errors.x")).toEqual({ ok: false, error: { key: "errors.x" } });
    expect(fail("errors.x", { n: 1 })).toEqual({ ok: false, error: { key: "errors.x", params: { n: 1 } } });
  });
});
