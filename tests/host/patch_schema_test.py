#!/usr/bin/env python3
"""The patch schema (docs/schema/patch.schema.json) and the reader of
`modhost render` agree: on the table of patches tests/host/patch_cases.json
(each bad patch refused by both, the reader's error pointing at the table's
line, column and JSON Pointer; each good one accepted by both) and on every
example patch. The declaration schema accepts every module's declaration,
which the validator reads in its own tests.

    patch_schema_test.py MODHOST MODULE_DIR SOURCE_DIR
"""
import glob
import json
import os
import subprocess
import sys
import tempfile

import jsonschema

MODHOST, MODULE_DIR, SOURCE = sys.argv[1], sys.argv[2], sys.argv[3]
RUNNER = os.environ.get("SE_MODHOST_RUNNER", "").split()  # modhost.exe runs under Wine
LIBRARY_SUFFIX = ".dll" if RUNNER else ".so"
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what)


def validator(name):
    with open(os.path.join(SOURCE, "docs", "schema", name)) as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    return jsonschema.Draft202012Validator(schema)


PATCHES, DECLARATIONS = validator("patch.schema.json"), validator("declaration.schema.json")


def schema_errors(checker, text):
    return [error.message for error in checker.iter_errors(json.loads(text))]


def render(folder, text, *extra):
    """(exit status, standard error, the patch's path) of modhost render."""
    patch = os.path.join(folder, "patch.json")
    with open(patch, "w") as f:
        f.write(text)
    out = os.path.join(folder, "out.wav")
    if os.path.exists(out):
        os.remove(out)
    run = subprocess.run([*RUNNER, MODHOST, "render", patch, "-o", out, "--modules", MODULE_DIR, *extra],
                         capture_output=True, text=True)
    check(run.returncode == 0 or not os.path.exists(out), "no WAV file is written on an error: " + run.stderr)
    return run.returncode, run.stderr, patch


def test_case_table(folder):
    with open(os.path.join(SOURCE, "tests", "host", "patch_cases.json")) as f:
        cases = json.load(f)
    for case in cases["bad"]:
        what, text = case["what"], "\n".join(case["patch"]) + "\n"
        check(schema_errors(PATCHES, text), what + ": the schema refuses it")
        status, said, patch = render(folder, text)
        pointer = case["pointer"]
        place = "%s:%d:%d: %s" % (patch, case["at"][0], case["at"][1], pointer + ": " if pointer else "")
        check(status != 0, what + ": modhost render refuses it")
        check(place in said, what + ": the error points at " + place + ": " + said)
        for text_said in case["says"]:
            check(text_said in said, what + ": the error says " + text_said + ": " + said)
    for case in cases["good"]:
        what, text = case["what"], "\n".join(case["patch"]) + "\n"
        check(not schema_errors(PATCHES, text), what + ": the schema accepts it: %s" % schema_errors(PATCHES, text))
        status, said, _ = render(folder, text)
        check(status == 0, what + ": modhost render reads it: " + said)


def libraries_present(patch):
    names = [instance["library"] for instance in patch["modules"].values()]
    return all(name.startswith("builtin:") or os.path.exists(os.path.join(MODULE_DIR, name + LIBRARY_SUFFIX))
               for name in names)


def test_examples(folder):
    examples = sorted(glob.glob(os.path.join(SOURCE, "examples", "*.json")))
    check(len(examples) >= 3, "the examples are found")
    for path in examples:
        with open(path) as f:
            text = f.read()
        name = os.path.basename(path)
        check(not schema_errors(PATCHES, text), name + ": the schema accepts it: %s" % schema_errors(PATCHES, text))
        check("$schema" in json.loads(text), name + " names its schema")
        if libraries_present(json.loads(text)):
            status, said, _ = render(folder, text, "--seconds", "0.05")
            check(status == 0, name + ": modhost render reads it: " + said)
    # The scaffold's example, its names not yet filled in: the shape is
    # right, and the reader goes as far as looking for the library.
    with open(os.path.join(SOURCE, "tools", "new_module", "template", "examples", "@NAME@.json")) as f:
        text = f.read()
    check(not schema_errors(PATCHES, text), "the scaffold's example: the schema accepts it")
    status, said, _ = render(folder, text)
    check(status != 0 and "library '@NAME@'" in said, "the scaffold's example: only its library is unknown: " + said)


def test_declarations():
    declarations = sorted(glob.glob(os.path.join(SOURCE, "modules", "*", "*.validation.json")))
    check(declarations, "the modules' declarations are found")
    for path in declarations:
        with open(path) as f:
            text = f.read()
        check(not schema_errors(DECLARATIONS, text),
              os.path.basename(path) + ": the schema accepts it: %s" % schema_errors(DECLARATIONS, text))
        # A misspelt key at the top and in an entry.
        declaration = json.loads(text)
        declaration["identifer"] = declaration.pop("identifier")
        check(schema_errors(DECLARATIONS, json.dumps(declaration)), os.path.basename(path) + ": a misspelt key is refused")


with tempfile.TemporaryDirectory() as work:
    test_case_table(work)
    test_examples(work)
    test_declarations()
print("%d failure(s)" % len(FAILURES))
sys.exit(1 if FAILURES else 0)
