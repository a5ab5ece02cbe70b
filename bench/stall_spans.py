#!/usr/bin/env python3
"""What the UI thread did in a command's longest busy stretches.

Record a run of gui_bench's commands with the command windows printed, then ask for one:
  KWQ_BENCH_WINDOWS=1 QT_QPA_PLATFORM=offscreen perf record -k CLOCK_MONOTONIC \\
      -e cpu-clock -F 20000 -o /tmp/gui.perf build/release/bench/gui_bench commands 2> /tmp/gui.log
  python3 bench/stall_spans.py /tmp/gui.perf /tmp/gui.log "undo 清空" [spans]

A busy stretch is a run of the main thread's samples outside the event loop's waiting (poll,
the GLib loop's locks, the clock); it is what the heartbeat sees as a stall. Prints the
longest stretches with their hottest functions. Sampling slows the program, so the
stretches run longer than the benchmark's own figures.
"""
import collections
import re
import subprocess
import sys

WAITING = re.compile(r"poll|g_mutex|clock_gettime|g_source|g_main|eventfd|syscall|fget|fdget|"
                     r"asynccancel|timerfd|__pi_memset|unknown")
SAMPLE = re.compile(r"\s*(\d+)/(\d+)\s+([\d.]+):\s+[0-9a-f]+\s+(.*)")


def command_window(log, name):
    for line in open(log, encoding="utf-8"):
        if line.startswith("WINDOW ") and name in line:
            _, begin, end, *_ = line.split()
            return float(begin), float(end)
    sys.exit(f"no command window matching {name!r} in {log}")


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    data, log, name = sys.argv[1:4]
    shown = int(sys.argv[4]) if len(sys.argv) > 4 else 2
    begin, end = command_window(log, name)
    script = subprocess.run(["perf", "script", "-i", data, "-F", "pid,tid,time,ip,sym",
                             "--time", f"{begin},{end}"], capture_output=True, text=True,
                            check=True).stdout
    spans, current = [], None
    for line in script.splitlines():
        match = SAMPLE.match(line)
        if not match or match.group(1) != match.group(2):  # the main thread only
            continue
        at, symbol = float(match.group(3)), match.group(4).strip()
        if WAITING.search(symbol):
            if current and at - current[1] > 0.0005:
                spans.append(current)
                current = None
            continue
        if current is None:
            current = [at, at, collections.Counter()]
        current[1] = at
        current[2][symbol] += 1
    if current:
        spans.append(current)
    spans.sort(key=lambda span: span[0] - span[1])
    for first, last, symbols in spans[:shown]:
        print(f"busy {1000 * (last - first):.1f} ms from +{1000 * (first - begin):.0f} ms")
        for symbol, count in symbols.most_common(12):
            print(f"  {count:6d} {symbol[:150]}")


if __name__ == "__main__":
    main()
