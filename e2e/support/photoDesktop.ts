import { rgbaImage, type RgbaImage } from "./rgbaImage";

// A photo-like 8K desktop picture: smooth gradients under fine noise, so its PNG is as large as
// a photograph's (about 70 MB, over 90 MB as Base64). Each channel is a gradient with its lowest
// five bits flipped by noise: the picture shown smaller on screen still has each channel within
// the range its neighbourhood spans.

export const PHOTO_WIDTH = 7680;
export const PHOTO_HEIGHT = 4320;

function noise(x: number, y: number): number {
  let h = Math.imul(x, 0x9e3779b1) ^ Math.imul(y, 0x85ebca77);
  h = Math.imul(h ^ (h >>> 15), 0x2c1b3c6d);
  return (h ^ (h >>> 12)) >>> 0;
}

export function photoPixel(x: number, y: number): [number, number, number, number] {
  const n = noise(x, y);
  return [
    Math.floor((x * 255) / PHOTO_WIDTH) ^ (n & 31),
    Math.floor((y * 255) / PHOTO_HEIGHT) ^ ((n >>> 5) & 31),
    Math.floor(((x + y) * 255) / (PHOTO_WIDTH + PHOTO_HEIGHT)) ^ ((n >>> 10) & 31),
    255,
  ];
}

export function photo(): RgbaImage {
  const pixels = new Uint8Array(PHOTO_WIDTH * PHOTO_HEIGHT * 4);
  for (let y = 0; y < PHOTO_HEIGHT; y++) {
    for (let x = 0; x < PHOTO_WIDTH; x++) pixels.set(photoPixel(x, y), (y * PHOTO_WIDTH + x) * 4);
  }
  return rgbaImage(PHOTO_WIDTH, PHOTO_HEIGHT, pixels);
}
