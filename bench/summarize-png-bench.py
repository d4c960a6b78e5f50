#!/usr/bin/env python3
"""Prints Quillframe's PNG encoder (its default options: libdeflate level 4, "up" filter) against
libpng's defaults (zlib level 6, adaptive filters) from a png_bench JSON report: time, size and
their ratios per picture size. Usage: summarize-png-bench.py REPORT.json"""
import json
import sys


def runs(report, prefix):
    found = {}
    for bench in report["benchmarks"]:
        if bench.get("run_type") == "aggregate" or bench.get("error_occurred"):
            continue
        name = bench["name"].split("/real_time")[0]
        if name.startswith(prefix):
            found[tuple(name.split("/")[1:])] = bench
    return found


def main(path):
    with open(path, encoding="utf-8") as file:
        report = json.load(file)
    ours = runs(report, "BM_QuillframePng/")
    libpng = runs(report, "BM_Libpng/")
    print(f"{'picture':<12} {'Quillframe ms':>14} {'KiB':>7} {'libpng ms':>10} {'KiB':>7} {'time ratio':>11} {'size ratio':>11}")
    for width in ("1920", "3840"):
        mine = ours.get((width, "4", "2"))
        theirs = libpng.get((width, "-1"))
        if mine is None or theirs is None:
            print(f"{width}: missing runs")
            continue
        height = int(width) * 9 // 16
        print(
            f"{width + ' x ' + str(height):<12} {mine['real_time']:>14.1f} {mine['KiB']:>7.0f} {theirs['real_time']:>10.1f}"
            f" {theirs['KiB']:>7.0f} {mine['real_time'] / theirs['real_time']:>11.2f} {mine['KiB'] / theirs['KiB']:>11.2f}"
        )
    print("(ratios are Quillframe / libpng default: below 1 is faster or smaller)")


if __name__ == "__main__":
    main(sys.argv[1])
