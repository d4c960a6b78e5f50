import { Origin, type WebDriver } from "selenium-webdriver";

export interface Point {
  readonly x: number;
  readonly y: number;
}

/**
 * The whole-pixel viewport position (CSS pixels) that the canvas maps to this image point: the
 * first one at or past half a pixel before it, as the overlay may sit at a fractional offset.
 */
export async function screenPoint(driver: WebDriver, point: Point): Promise<Point> {
  return (await driver.executeScript(
    `const overlay = document.querySelector('.qf-annotation-overlay');
     const box = overlay.getBoundingClientRect();
     const [, , width, height] = overlay.getAttribute('viewBox').split(' ').map(Number);
     const along = (start, size, count, value) => Math.ceil(start + (value - 0.5) * size / count);
     return { x: along(box.left, box.width, width, arguments[0]), y: along(box.top, box.height, height, arguments[1]) };`,
    point.x,
    point.y,
  )) as Point;
}

/**
 * A real pointer gesture through WebDriver: press at the first image point, one move per
 * further point, release at the last.
 */
export async function pointerGesture(driver: WebDriver, points: readonly Point[]): Promise<void> {
  const [first, ...rest] = points;
  if (first === undefined) return;
  const start = await screenPoint(driver, first);
  let actions = driver.actions({ async: true }).move({ x: start.x, y: start.y, origin: Origin.VIEWPORT }).press();
  for (const point of rest) {
    const next = await screenPoint(driver, point);
    actions = actions.move({ x: next.x, y: next.y, origin: Origin.VIEWPORT, duration: 0 });
  }
  await actions.release().perform();
}

export const click = (driver: WebDriver, point: Point) => pointerGesture(driver, [point]);
