#!/usr/bin/env python3
"""Renders the pictures in docs/ through modhost and the real module libraries.

Usage: make_plots.py MODHOST MODULE_DIR OUT_DIR
"""
import json
import os
import struct
import subprocess
import sys
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

FILTER_TYPES = ["LPF A", "LPF B", "LPF C", "LPF D", "LPF E", "HPF A", "HPF B", "HPF C", "HPF D", "HPF E",
                "BPF", "BPF Peak", "Notch", "Notch 2", "Parametric", "Allpass"]
WAVEFORMS = ["Sine", "Saw", "Ramp", "Soft Ramp", "Peak Ramp", "Square", "Triangle", "Peak", "Octava",
             "Cluster1", "Cluster2", "Pulse:Saw", "Pulse:Square", "Noise"]
PAN_LAWS = ["Balanced", "Analogue", "Peak1", "Peak2", "Peak3", "Edge"]
RATE = 44100


def read_wav(path):
    """(rate, channels x frames) of a WAV file of 32-bit float samples."""
    data = open(path, "rb").read()
    position, channels, rate, samples = 12, 1, RATE, None
    while position < len(data):
        chunk, size = data[position:position + 4], struct.unpack("<I", data[position + 4:position + 8])[0]
        body = data[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            channels, rate = struct.unpack("<HI", body[2:8])
        elif chunk == b"data":
            samples = np.frombuffer(body, dtype="<f4").reshape(-1, channels).T
        position += 8 + size + (size & 1)
    return rate, samples


class Host:
    def __init__(self, modhost, module_dir, work):
        self.modhost, self.module_dir, self.work = modhost, module_dir, work

    def library(self, name):
        return os.path.join(self.module_dir, name + ".so")

    def render(self, patch):
        path = os.path.join(self.work, "patch.json")
        with open(path, "w") as f:
            json.dump(patch, f)
        out = os.path.join(self.work, "out.wav")
        subprocess.run([self.modhost, "render", path, "-o", out, "--modules", self.module_dir], check=True,
                       stdout=subprocess.DEVNULL)
        return read_wav(out)[1]

    def response(self, filter_type, res, pitch=5.0):
        out = os.path.join(self.work, "response.csv")
        subprocess.run([self.modhost, "response", self.library("biquad_coeff_gen"), "--type", filter_type,
                        "--pitch", str(pitch), "--res", str(res), "--gain", "8", "-o", out], check=True)
        return np.loadtxt(out, delimiter=",", comments="#", skiprows=3)


def filter_responses(host, out_dir):
    fig, axes = plt.subplots(4, 4, figsize=(16, 13), sharex=True)
    for axis, filter_type in zip(axes.flat, FILTER_TYPES):
        for res in (1.0, 5.0, 9.0):
            table = host.response(filter_type, res)
            axis.semilogx(table[:, 0], table[:, 1], label=f"Res/Q {res:g} V")
        axis.set_title(filter_type)
        axis.set_ylim(-60, 30)
        axis.grid(True, which="both", alpha=0.3)
    axes[0][0].legend(fontsize=8)
    for axis in axes[-1]:
        axis.set_xlabel("Hz")
    fig.suptitle("Coefficient generator: magnitude (dB), cutoff 440 Hz (5 V, Oct), Gain 8 V")
    fig.tight_layout()
    fig.savefig(os.path.join(out_dir, "filter_responses.png"), dpi=80)
    plt.close(fig)


def oscillator_waves(host, out_dir):
    fig, axes = plt.subplots(len(WAVEFORMS), 2, figsize=(12, 2.0 * len(WAVEFORMS)))
    for row, wave in enumerate(WAVEFORMS):
        samples = host.render({
            "sample_rate": RATE, "block_size": 256, "seconds": 0.5,
            "modules": {"osc": {"library": "multi_osc", "pins": {
                "Root Pitch": 5.0, "Waveform 1": wave, "Active": "ON", "Limit Freq System": "A",
                "Phase/PW 1": 2.5}}},
            "outputs": ["osc.Wave.Out"]})[0]
        period = RATE / 440.0
        start = RATE // 4
        cycle = samples[start:start + int(2 * period)]
        axes[row][0].plot(np.arange(len(cycle)) / period, cycle)
        axes[row][0].set_ylabel(wave, rotation=0, ha="right")
        axes[row][0].set_xlim(0, 2)
        block = samples[-16384:] * np.hanning(16384)
        spectrum = 20 * np.log10(np.abs(np.fft.rfft(block)) / (np.sum(np.hanning(16384)) / 2) + 1e-12)
        axes[row][1].plot(np.fft.rfftfreq(16384, 1 / RATE), spectrum, linewidth=0.6)
        axes[row][1].set_ylim(-120, 0)
        axes[row][1].set_xlim(0, RATE / 2)
    axes[0][0].set_title("two cycles at 440 Hz")
    axes[0][1].set_title("spectrum (dB), limit system A")
    fig.tight_layout()
    fig.savefig(os.path.join(out_dir, "oscillator_waves.png"), dpi=70)
    plt.close(fig)


def delay_impulse(host, out_dir):
    cases = ((5.0, 0.0), (8.0, 3.0), (-8.0, 6.0))
    fig, axes = plt.subplots(len(cases), 1, figsize=(10, 7), sharex=True)
    for axis, (feedback, damping) in zip(axes, cases):
        samples = host.render({
            "sample_rate": RATE, "block_size": 256, "seconds": 0.3,
            "modules": {"delay": {"library": "delay_damp", "pins": {
                "Audio_In": 0.0, "Delay_Time": 20.0, "Time Mode": "Time(ms)", "Mode": "Static Time",
                "Fbk +/-10": feedback, "Damping 0-10": damping, "Active": "ON"}}},
            "automation": [{"time": 0.01, "pin": "delay.Audio_In", "value": 10.0},
                           {"time": 0.01 + 1.0 / RATE, "pin": "delay.Audio_In", "value": 0.0}],
            "outputs": ["delay.Dly_Out"]})[0]
        axis.plot(np.arange(len(samples)) / RATE * 1000, samples, linewidth=0.8)
        axis.set_title(f"feedback {feedback:g} V, damping {damping:g} V", fontsize=10)
        axis.grid(True, alpha=0.3)
    axes[-1].set_xlabel("ms")
    fig.suptitle("Delay line: a unit impulse at 10 ms through a 20 ms delay")
    fig.tight_layout()
    fig.savefig(os.path.join(out_dir, "delay_impulse.png"), dpi=80)
    plt.close(fig)


def pan_laws(host, out_dir):
    fig, axes = plt.subplots(2, 3, figsize=(12, 6), sharex=True, sharey=True)
    for axis, law in zip(axes.flat, PAN_LAWS):
        left, right = host.render({
            "sample_rate": 1000, "block_size": 50, "seconds": 1,
            "modules": {"pan": {"library": "panner", "pins": {
                "Audio_In": 10.0, "Pan +/-5": {"ramp": [-5, 5]}, "Pan_Mode": law}}},
            "outputs": ["pan.Left", "pan.Right"]})
        pan = np.linspace(-5, 5, len(left))
        axis.plot(pan, left, label="Left")
        axis.plot(pan, right, label="Right")
        axis.set_title(law)
        axis.grid(True, alpha=0.3)
    axes[0][0].legend()
    for axis in axes[-1]:
        axis.set_xlabel("Pan (V)")
    fig.suptitle("Panner: gains over the pan range")
    fig.tight_layout()
    fig.savefig(os.path.join(out_dir, "pan_laws.png"), dpi=80)
    plt.close(fig)


def main():
    modhost, module_dir, out_dir = sys.argv[1:4]
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        host = Host(modhost, module_dir, work)
        for plot in (filter_responses, oscillator_waves, delay_impulse, pan_laws):
            name = plot.__name__
            needed = {"filter_responses": "biquad_coeff_gen", "oscillator_waves": "multi_osc",
                      "delay_impulse": "delay_damp", "pan_laws": "panner"}[name]
            if not os.path.exists(host.library(needed)):
                print(f"  {name}: skipped, {needed} is not built")
                continue
            plot(host, out_dir)
            print(f"  {out_dir}/{name}.png")


if __name__ == "__main__":
    main()
