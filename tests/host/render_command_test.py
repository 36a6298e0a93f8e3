#!/usr/bin/env python3
"""`modhost render` on small patches: the WAV file it streams holds exactly the
samples the patch makes, in a header that sox reads without a warning; a bad
patch gets an error naming the file and the item, a non-zero exit and no WAV
file (an existing one stays as it was).

    render_command_test.py MODHOST MODULE_DIR
"""
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

MODHOST, MODULE_DIR = sys.argv[1], sys.argv[2]
# The Windows build's modhost.exe runs under Wine.
RUNNER = os.environ.get("SE_MODHOST_RUNNER", "").split()
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what)


def render(folder, patch_text, *extra):
    patch = os.path.join(folder, "patch.json")
    with open(patch, "w") as f:
        f.write(patch_text)
    out = os.path.join(folder, "out.wav")
    run = subprocess.run([*RUNNER, MODHOST, "render", patch, "-o", out, "--modules", MODULE_DIR, *extra],
                         capture_output=True, text=True)
    return run, patch, out


def read_float_wav(path):
    """(channels, rate, samples as a list of frames) of a WAV file of floats."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE"
    position, fmt, frames = 12, None, None
    while position + 8 <= len(data):
        chunk, size = data[position:position + 4], struct.unpack("<I", data[position + 4:position + 8])[0]
        body = data[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif chunk == b"data":
            channels = fmt[1]
            values = struct.unpack("<%df" % (size // 4), body)
            frames = [values[i:i + channels] for i in range(0, len(values), channels)]
        position += 8 + size + (size & 1)
    return fmt, frames


# Two outputs of the host's own filter engine in Bypass: a sine and a ramp,
# 0.3 s at 8000 Hz in blocks of 48 (the length is no multiple of the block).
GOOD = """{"sample_rate": 8000, "block_size": 48, "seconds": 0.3,
  "modules": {
    "a": {"library": "builtin:filter_engine",
          "pins": {"Audio In": {"sine": {"hz": 110, "volts": 6, "offset": -1}}, "Filter Function": "Bypass"}},
    "b": {"library": "builtin:filter_engine",
          "pins": {"Audio In": {"ramp": [-3, 7]}, "Filter Function": "Bypass"}}},
  "outputs": ["a.Audio Out", "b.Audio Out"]}"""


def expected_frame(t, length):
    sine = (-1.0 + 6.0 * math.sin(2.0 * math.pi * 110.0 * t / 8000.0)) / 10.0
    ramp = (-3.0 + 10.0 * min(1.0, t / length)) / 10.0
    return sine, ramp


def test_good_patch(folder):
    run, _, out = render(folder, GOOD)
    check(run.returncode == 0, "a good patch renders: " + run.stderr)
    check(not os.path.exists(out + ".part"), "no partial file after a render")
    fmt, frames = read_float_wav(out)
    check(fmt[0] == 3 and fmt[1] == 2 and fmt[2] == 8000 and fmt[5] == 32, "float WAV, 2 channels, 8000 Hz: %s" % (fmt,))
    check(len(frames) == 2400, "0.3 s at 8000 Hz is 2400 frames, not %d" % len(frames))
    worst = max(abs(frames[t][c] - expected_frame(t, 2400)[c]) for t in range(len(frames)) for c in range(2))
    check(worst < 2e-7, "every sample as the formula gives it (worst difference %g)" % worst)
    soxi = shutil.which("soxi")
    if soxi:
        info = subprocess.run([soxi, out], capture_output=True, text=True)
        check(info.returncode == 0 and "WARN" not in info.stderr, "soxi reads the header quietly: " + info.stderr)
        check("2400 samples" in info.stdout, "soxi sees 2400 samples: " + info.stdout)
    # --seconds renders another length of the same patch.
    run, _, out = render(folder, GOOD, "--seconds", "1.5")
    check(run.returncode == 0 and len(read_float_wav(out)[1]) == 12000, "--seconds 1.5 gives 12000 frames")


def test_summary_figures(folder):
    """The summary's figures hold together: the file takes a few large writes,
    not one per block, and the graph ran no longer than the whole render."""
    # 20 s at 44.1 kHz in blocks of 48 samples: 18,375 blocks.
    long_patch = GOOD.replace('"sample_rate": 8000', '"sample_rate": 44100').replace('"seconds": 0.3', '"seconds": 20')
    run, _, _ = render(folder, long_patch)
    check(run.returncode == 0, "a 20 s render: " + run.stderr)
    writes = re.search(r"(\d+) writes to the file", run.stdout)
    check(writes is not None and int(writes.group(1)) <= 16,
          "7 MB of samples in a few large writes, not one per block: " + run.stdout)
    graph = re.search(r"of the ([0-9.]+) s the patch graph ran", run.stdout)
    whole = re.search(r" s of audio in ([0-9.]+) s", run.stdout)
    check(graph is not None and whole is not None and float(graph.group(1)) <= float(whole.group(1)) + 0.001,
          "the graph's seconds are part of the render's: " + run.stdout)


BAD = [
    # (what, patch text, texts the error must name)
    ("unknown module", '{"modules": {"x": {"library": "no_such_module"}}, "outputs": ["x.Out"]}',
     ["instance 'x'", "no_such_module"]),
    ("unknown pin", '{"modules": {"x": {"library": "builtin:mixer", "pins": {"Gain": 1}}}, "outputs": ["x.Out"]}',
     ["instance 'x'", "no pin named 'Gain'"]),
    ("unknown instance", '{"modules": {"x": {"library": "builtin:mixer"}}, "outputs": ["y.Out"]}',
     ["no instance named 'y'"]),
    ("unknown value",
     '{"modules": {"x": {"library": "builtin:filter_engine", "pins": {"Filter Function": "Loud"}}},'
     ' "outputs": ["x.Audio Out"]}', ["pin 'Filter Function'", "no entry 'Loud'"]),
    ("incompatible connection",
     '{"modules": {"x": {"library": "builtin:filter_engine"}, "y": {"library": "builtin:filter_engine"}},'
     ' "connections": [["x.Audio Out", "y.Filter Function"]], "outputs": ["y.Audio Out"]}',
     ["cannot connect 'x.Audio Out' to 'y.Filter Function'"]),
    ("zero length", '{"seconds": 0, "modules": {"x": {"library": "builtin:mixer"}}, "outputs": ["x.Out"]}',
     ["seconds must be a positive number"]),
    ("negative length", '{"seconds": -1, "modules": {"x": {"library": "builtin:mixer"}}, "outputs": ["x.Out"]}',
     ["seconds must be a positive number"]),
    ("zero rate", '{"sample_rate": 0, "modules": {"x": {"library": "builtin:mixer"}}, "outputs": ["x.Out"]}',
     ["sample_rate must be a whole positive number"]),
    ("negative rate", '{"sample_rate": -8000, "modules": {"x": {"library": "builtin:mixer"}}, "outputs": ["x.Out"]}',
     ["sample_rate must be a whole positive number"]),
]


def test_bad_patches(folder):
    for what, text, named in BAD:
        out = os.path.join(folder, "out.wav")
        with open(out, "wb") as f:
            f.write(b"an earlier render")
        run, patch, out = render(folder, text)
        check(run.returncode != 0, what + ": non-zero exit")
        check(patch in run.stderr, what + ": the error names the file: " + run.stderr)
        for item in named:
            check(item in run.stderr, what + ": the error names " + item + ": " + run.stderr)
        with open(out, "rb") as f:
            check(f.read() == b"an earlier render", what + ": the existing WAV file is left as it was")
        check(not os.path.exists(out + ".part"), what + ": no partial file")
        os.remove(out)
        run, _, out = render(folder, text)
        check(not os.path.exists(out) and not os.path.exists(out + ".part"), what + ": no WAV file left behind")
    # A patch file that is not there.
    missing = os.path.join(folder, "missing.json")
    out = os.path.join(folder, "missing.wav")
    run = subprocess.run([*RUNNER, MODHOST, "render", missing, "-o", out, "--modules", MODULE_DIR], capture_output=True, text=True)
    check(run.returncode != 0 and missing in run.stderr, "a missing patch file is named: " + run.stderr)
    check(not os.path.exists(out), "a missing patch file leaves no WAV file")
    # An output file that cannot be created.
    _, patch, _ = render(folder, GOOD.replace("0.3", "0.01"))
    unwritable = os.path.join(folder, "no", "such", "folder.wav")
    run = subprocess.run([*RUNNER, MODHOST, "render", patch, "-o", unwritable, "--modules", MODULE_DIR], capture_output=True, text=True)
    check(run.returncode != 0 and unwritable in run.stderr, "an output that cannot be written is named: " + run.stderr)


def elf_image(bits, machine):
    header = b"\x7fELF" + bytes([1 if bits == 32 else 2, 1, 1]) + bytes(9) + struct.pack("<HHI", 3, machine, 1)
    return header + bytes(512 - len(header))


def pe_image(machine):
    header = b"MZ" + bytes(0x3a) + struct.pack("<I", 0x40) + b"PE\0\0" + struct.pack("<H", machine)
    return header + bytes(512 - len(header))


def modhost_bits():
    with open(MODHOST, "rb") as f:
        header = f.read(5)
    return 64 if header[:4] == b"\x7fELF" and header[4] == 2 else 32


def test_libraries_of_another_kind(folder):
    """A library of the wrong width or platform is named as such, with the
    modhost that loads it, not with the loader's bare words."""
    if RUNNER:  # modhost.exe, 32-bit Windows
        cases = [("a 64-bit Linux library", elf_image(64, 62), ["64-bit Linux library", "modhost.exe cannot load",
                                                                  "bin/modhost"]),
                 ("a 32-bit Linux library", elf_image(32, 3), ["32-bit Linux library", "modhost.exe cannot load",
                                                                 "no modhost is built for 32-bit Linux"]),
                 ("a 64-bit DLL", pe_image(0x8664), ["64-bit Windows DLL", "win32 preset"])]
    else:
        bits = modhost_bits()
        other = 32 if bits == 64 else 64
        cases = [("a Windows DLL", pe_image(0x14c), ["Windows DLL", "modhost.exe"]),
                 ("a 64-bit DLL", pe_image(0x8664), ["64-bit Windows DLL", "win32 preset"]),
                 ("a %d-bit Linux library" % other, elf_image(other, 3 if other == 32 else 62),
                  ["%d-bit Linux library" % other, "this %d-bit modhost cannot load" % bits,
                   "native build's library" if other == 32 else "bin/modhost"]),
                 ("a library for another processor", elf_image(64, 183), ["another processor"])]
    for what, image, named in cases:
        library = os.path.join(folder, "module" + (".so" if image[:1] == b"\x7f" else ".dll"))
        with open(library, "wb") as f:
            f.write(image)
        run = subprocess.run([*RUNNER, MODHOST, "describe", library], capture_output=True, text=True)
        said = run.stdout + run.stderr
        check(run.returncode != 0, what + ": non-zero exit")
        for text in named:
            check(text in said, what + ": the error names " + text + ": " + said)
        os.remove(library)


with tempfile.TemporaryDirectory() as folder:
    test_good_patch(folder)
    test_summary_figures(folder)
    test_bad_patches(folder)
    test_libraries_of_another_kind(folder)
print("%d failure(s)" % len(FAILURES))
sys.exit(1 if FAILURES else 0)
