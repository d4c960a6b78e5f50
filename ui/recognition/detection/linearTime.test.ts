import { detectSensitiveText } from "./detectSensitiveText";
import type { DetectionSwitch } from "./types";

const ALL_OFF = { autoHideEmail: false, autoHidePhone: false, autoHideCreditCard: false, autoHideSecrets: false, autoHidePersonalId: false };

function fill(unit: string, length: number): string {
  return unit.repeat(Math.ceil(length / unit.length)).slice(0, length);
}

/** CPU time of the process, so that other work on a busy machine does not count. */
function cpuMilliseconds(): number {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
}

/** The least CPU time of one detection over the text, measured over enough runs to rise above the clock's grain. */
function cpuTimePerRun(text: string, family: DetectionSwitch, runs: number): number {
  let best = Infinity;
  for (let attempt = 0; attempt < 3; attempt++) {
    const began = cpuMilliseconds();
    for (let run = 0; run < runs; run++) detectSensitiveText(text, { ...ALL_OFF, [family]: true });
    best = Math.min(best, (cpuMilliseconds() - began) / runs);
  }
  return Math.max(best, 0.01);
}

/** Inputs that make a backtracking pattern restart or retry over long runs. */
const HOSTILE: readonly [DetectionSwitch, string][] = [
  ["autoHideEmail", "a"],
  ["autoHideEmail", "a@"],
  ["autoHideEmail", "a.@a."],
  ["autoHideEmail", "(aGa.a"],
  ["autoHideEmail", "a©a-"],
  ["autoHidePhone", "1"],
  ["autoHidePhone", "1 "],
  ["autoHidePhone", "+1-(2"],
  ["autoHideCreditCard", "1 "],
  ["autoHideCreditCard", "1-1"],
  ["autoHideSecrets", "eyJ-"],
  ["autoHideSecrets", "eyJaaaaaaaaaaa."],
  ["autoHideSecrets", "-----BEGIN PRIVATE KEY-----\n"],
  ["autoHideSecrets", "password "],
  ["autoHideSecrets", "sk-"],
  ["autoHidePersonalId", "AB12"],
  ["autoHidePersonalId", "AB12 "],
  ["autoHidePersonalId", "AB1O-"],
  ["autoHidePersonalId", "1"],
];

describe("detection time on hostile input", () => {
  it.each(HOSTILE)("%s over repeats of %j grows linearly", (family, unit) => {
    cpuTimePerRun(fill(unit, 100_000), family, 1);
    const small = cpuTimePerRun(fill(unit, 10_000), family, 10);
    const large = cpuTimePerRun(fill(unit, 100_000), family, 1);
    expect(large / small).toBeLessThan(30);
  });
});
