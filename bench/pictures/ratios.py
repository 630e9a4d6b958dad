#!/usr/bin/env python3
"""The table of medians and ratios from a pictures_bench JSON run:

    build/bench/pictures_bench --benchmark_repetitions=15 \
        --benchmark_report_aggregates_only=true --benchmark_format=json > run.json
    python3 bench/pictures/ratios.py run.json
"""
import json
import sys

runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"]: r["real_time"] * {"ns": 1e-3, "us": 1.0, "ms": 1e3}[r["time_unit"]]
          for r in runs if r.get("aggregate_name") == "median"}
memcpy = median["BM_Memcpy"]
sdl_key = median["BM_SdlColourKey"]
sdl_alpha = median["BM_SdlColourKeyAlpha"]

targets = {
    "BM_BlitPlain": "<= 1.5 x memcpy, faster than SDL colour key",
    "BM_BlitKeyed": "<= 1.5 x memcpy, faster than SDL colour key",
    "BM_BlitFaded/30": "<= 4 x memcpy, >= 4 x faster than SDL key + alpha",
    "BM_BlitFaded/70": "<= 4 x memcpy, >= 4 x faster than SDL key + alpha",
    "BM_BlitFaded/50": "<= 4 x memcpy, >= 4 x faster than SDL key + alpha",
    "BM_BlitScaled": "<= 4 x memcpy of a 640 x 480 frame",
}
print("| benchmark | median (us) | / memcpy | SDL colour key / this | SDL key+alpha / this | target |")
print("|---|---:|---:|---:|---:|---|")
for name, t in median.items():
    print(f"| {name} | {t:.1f} | {t / memcpy:.2f} | {sdl_key / t:.2f} | {sdl_alpha / t:.2f} | {targets.get(name, '')} |")
