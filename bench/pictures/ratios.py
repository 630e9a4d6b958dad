#!/usr/bin/env python3
"""The table of medians and ratios from a pictures_bench JSON run:

    build/bench/pictures_bench --benchmark_repetitions=15 \\
        --benchmark_report_aggregates_only=true --benchmark_format=json > run.json
    python3 bench/pictures/ratios.py run.json

Ratios are taken between medians of the same run, on wall-clock time and on
processor time (the second is steadier on a shared machine).
"""
import json
import sys

UNIT = {"ns": 1e-3, "us": 1.0, "ms": 1e3}
runs = json.load(open(sys.argv[1]))["benchmarks"]
real, cpu = {}, {}
for r in runs:
    if r.get("aggregate_name") == "median":
        real[r["run_name"]] = r["real_time"] * UNIT[r["time_unit"]]
        cpu[r["run_name"]] = r["cpu_time"] * UNIT[r["time_unit"]]

targets = {
    "BM_BlitPlain": "<= 1.5 x memcpy; > 1 x SDL key",
    "BM_BlitKeyed": "<= 1.5 x memcpy; > 1 x SDL key",
    "BM_BlitFaded/30": "<= 4 x memcpy; >= 4 x SDL key+alpha",
    "BM_BlitFaded/70": "<= 4 x memcpy; >= 4 x SDL key+alpha",
    "BM_BlitFaded/50": "<= 4 x memcpy; >= 4 x SDL key+alpha",
    "BM_BlitScaled": "<= 4 x memcpy (640 x 480)",
}


def ratios(t, name):
    return (t[name] / t["BM_Memcpy"], t["BM_SdlColourKey"] / t[name], t["BM_SdlColourKeyAlpha"] / t[name])


print("| benchmark | median wall (us) | median CPU (us) | / memcpy (wall, CPU) "
      "| SDL key / this (wall, CPU) | SDL key+alpha / this (wall, CPU) | target |")
print("|---|---:|---:|---:|---:|---:|---|")
for name in real:
    rw, rc = ratios(real, name), ratios(cpu, name)
    print(f"| {name} | {real[name]:.1f} | {cpu[name]:.1f} | {rw[0]:.2f}, {rc[0]:.2f} | {rw[1]:.2f}, {rc[1]:.2f} "
          f"| {rw[2]:.2f}, {rc[2]:.2f} | {targets.get(name, '')} |")
