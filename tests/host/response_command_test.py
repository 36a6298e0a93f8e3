#!/usr/bin/env python3
"""`modhost response` against the analogue sections the generator's types are
made from: a bilinear section's response at frequency f is its analogue
prototype's at the warped frequency tan(pi f / fs), so every row of the CSV
has a value known without the section's H(z).

    response_command_test.py MODHOST GENERATOR_LIBRARY
"""
import cmath
import csv
import math
import os
import subprocess
import sys
import tempfile

MODHOST, GENERATOR = sys.argv[1], sys.argv[2]
# The Windows build's modhost.exe runs under Wine.
RUNNER = os.environ.get("SE_MODHOST_RUNNER", "").split()
FAILURES = []


def cutoff_hz(mode, volts):
    """The cutoff a Pitch/Freq value in volts asks for."""
    if mode == "Oct":
        return 13.75 * 2.0 ** (abs(volts + 10.0) - 10.0)
    return abs(volts) * (1000.0 if mode == "Khz" else 1.0)


def low_pass(q):  # 1 / (s^2 + s/q + 1), s normalised to the cutoff
    return lambda s: 1.0 / (s * s + s / q + 1.0)


def high_pass(q):
    return lambda s: s * s / (s * s + s / q + 1.0)


def all_pass(q):
    return lambda s: (s * s - s / q + 1.0) / (s * s + s / q + 1.0)


def bell(gain, width_q):  # gain G / (1.001 - G) at the cutoff, width from Res
    return lambda s: (s * s + s * gain / width_q + 1.0) / (s * s + s * (1.001 - gain) / width_q + 1.0)


# (type, mode, pitch V, res V, gain V, rate Hz, prototype). Res 0 keeps the
# balanced types' resonance at 0 whatever the balance.
CASES = [
    ("LPF C", "Oct", 5.0, 0.0, 5.0, 44100, low_pass(0.9 ** 4)),
    ("HPF C", "Khz", 1.0, 0.0, 5.0, 48000, high_pass(0.9 ** 4)),
    ("LPF D", "Hz", 2500.0, 0.0, 5.0, 96000, low_pass(0.45 ** 8)),
    ("Parametric", "Oct", 6.0, 5.0, 7.5, 44100, bell(0.75, 10.0 * (0.5 ** 4 + 0.001))),
    ("Parametric", "Khz", 2.0, 3.0, 1.0, 44100, bell(0.1, 10.0 * (0.3 ** 4 + 0.001))),
    ("Allpass", "Oct", 4.0, 2.0, 5.0, 44100, all_pass((2.0 * (1.0 - 0.2) + 0.001) / 2.0)),
]


def phase_difference(a, b):
    return (a - b + 180.0) % 360.0 - 180.0


def check_case(folder, filter_type, mode, pitch, res, gain, rate, prototype):
    out = os.path.join(folder, "response.csv")
    run = subprocess.run([*RUNNER, MODHOST, "response", GENERATOR, "--type", filter_type, "--mode", mode,
                          "--pitch", str(pitch), "--res", str(res), "--gain", str(gain), "--rate", str(rate),
                          "--points", "97", "-o", out], capture_output=True, text=True)
    name = f"{filter_type} {mode} {pitch} V at {rate} Hz"
    if run.returncode != 0:
        FAILURES.append(f"{name}: exit {run.returncode}: {run.stderr.strip()}")
        return
    with open(out) as f:
        rows = list(csv.DictReader(line for line in f if not line.startswith("#")))
    if len(rows) != 97:
        FAILURES.append(f"{name}: {len(rows)} rows instead of 97")
        return
    warp = math.tan(math.pi * cutoff_hz(mode, pitch) / rate)
    worst_db = worst_degrees = 0.0
    for row in rows:
        f = float(row["frequency_hz"])
        h = prototype(1j * math.tan(math.pi * f / rate) / warp)
        expected_db = 20.0 * math.log10(abs(h))
        expected_degrees = math.degrees(cmath.phase(h))
        # Deep in a stopband the float coefficients' rounding is all there is.
        if expected_db < -60.0:
            continue
        worst_db = max(worst_db, abs(float(row["magnitude_db"]) - expected_db))
        worst_degrees = max(worst_degrees, abs(phase_difference(float(row["phase_degrees"]), expected_degrees)))
    # Float coefficients and the tables' interpolation stay far inside these.
    if worst_db > 0.02 or worst_degrees > 0.1:
        FAILURES.append(f"{name}: {worst_db:.4f} dB and {worst_degrees:.4f} degrees from the analogue prototype")
    print(f"{name}: within {worst_db:.5f} dB and {worst_degrees:.5f} degrees")


with tempfile.TemporaryDirectory() as folder:
    for case in CASES:
        check_case(folder, *case)
    bad = subprocess.run([*RUNNER, MODHOST, "response", GENERATOR, "--type", "LPF Z", "-o", os.path.join(folder, "x.csv")],
                         capture_output=True, text=True)
    if bad.returncode == 0 or "LPF Z" not in bad.stderr:
        FAILURES.append(f"an unknown type is not an error naming it: {bad.returncode} {bad.stderr.strip()}")

for failure in FAILURES:
    print("FAIL:", failure)
sys.exit(1 if FAILURES else 0)
