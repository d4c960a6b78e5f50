import { launchApp, waitFor, type AppUnderTest } from "./support/app";
import { startDesktop, type Desktop } from "./support/desktop";
import { connectTray } from "./support/tray";

// A capture picked from the tray menu must not start while the tray host is still fading the
// menu out (a few hundred milliseconds), or the menu ends up in the screenshot. The menu is
// clicked the way a StatusNotifierItem host clicks it, over the private session bus, and the
// page notes when the event reaches it: the wait is a lower bound, so a busy machine can only
// make it longer.

const MENU_SETTLE_MS = 400;

let desktop: Desktop;
let app: AppUnderTest;

beforeAll(async () => {
  desktop = await startDesktop();
  app = await launchApp(desktop, { name: "tray-menu-capture" });
});

afterAll(async () => {
  await app?.stop();
  await desktop?.stop();
});

it("the tray menu's Take screenshot reaches the page only after the menu has had time to close", async () => {
  const tray = await connectTray(app);
  await waitFor(async () => ((await app.driver.executeScript("return document.querySelector('.qf-main-view') !== null")) ? true : undefined), "the main view");
  await app.driver.executeScript(`
    window.__arrivals = [];
    const forward = window.__quillframeEvent;
    window.__quillframeEvent = (name, payload) => {
      window.__arrivals.push({ name, at: Date.now() });
      forward(name, payload);
    };`);

  const clickedAt = Date.now();
  await tray.click("Take screenshot");
  const arrival = await waitFor(async () => {
    const arrivals = (await app.driver.executeScript("return window.__arrivals")) as { name: string; at: number }[];
    return arrivals.find((event) => event.name === "tray-capture");
  }, "tray-capture in the page");

  expect(arrival.at - clickedAt).toBeGreaterThanOrEqual(MENU_SETTLE_MS);
});
