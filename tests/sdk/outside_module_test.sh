#!/usr/bin/env bash
# A module developer's first hour, on the SDK alone: the tutorial of the
# guide the SDK ships (the shell blocks of its "Tutorial" section), run as
# written. It unpacks the archive into an empty folder, scaffolds a module
# there, builds it natively and as the 32-bit Windows DLL, and runs what its
# project tests: its tests through the development host, the deliverables'
# binary check, modhost validate --strict (modhost.exe under Wine for the
# DLL) and a render of its example patch.
#
#   tests/sdk/outside_module_test.sh SDK.zip WORK_FOLDER
set -euo pipefail
archive=$(realpath "$1")
rm -rf "$2"
mkdir -p "$2"
work=$(realpath "$2")
export WINEDEBUG=-all
# The developer's own machine: nothing of this tree on the way.
unset CMAKE_PREFIX_PATH SE_EMULATE_32BIT
export SDK_ZIP=$archive SDK=$work/sdk WORK=$work

# The guide from inside the archive, so that the commands tested are the ones shipped.
guide=$(mktemp)
trap 'rm -f "$guide"' EXIT
(cd "$work" && cmake -E tar xf "$archive" share/doc/se_sdk2/writing-a-module.md && mv share/doc/se_sdk2/writing-a-module.md "$guide" && rm -rf share)
mapfile -t commands < <(awk '/^## /{ tutorial = ($0 ~ /^## Tutorial/) } tutorial && /^```sh$/{ block = 1; next }
                             block && /^```$/{ block = 0; next } block' "$guide")
[ ${#commands[@]} -ge 4 ] || { echo "the guide's tutorial has ${#commands[@]} commands; expected at least 4"; exit 1; }

began=$SECONDS
for command in "${commands[@]}"; do
  echo "== \$ $command"
  log=$work/step.log
  if ! (bash -euo pipefail -c "$command") >"$log" 2>&1; then
    tail -60 "$log"; echo "the tutorial's command failed: $command"; exit 1
  fi
  grep -E "warning:|tests passed|Passed|Failed|SDK|Wrote" "$log" || true
  if grep -q "warning:" "$log"; then echo "the scaffolded module builds with warnings"; exit 1; fi
  echo "   ($((SECONDS - began)) s from unpacking)"
done
echo "== the SDK: $(du -sh --apparent-size "$SDK" | cut -f1) unpacked from $(du -h --apparent-size "$archive" | cut -f1)"

# What the tutorial promises: each kind of test, on both builds.
for preset in native win32; do
  listed=$(cd "$WORK/vca" && ctest --preset $preset -N | sed -n 's/^ *Test *#[0-9]*: //p')
  for test in vca_binary vca_tests vca_validation_strict vca_example; do
    grep -qx "$test" <<<"$listed" || { echo "$preset: the scaffold's project has no test $test"; exit 1; }
  done
done
# The example patch names the patch schema the SDK ships, where it lies.
schema=$(sed -n 's/^ *"\$schema": "\(.*\)",$/\1/p' "$WORK/vca/examples/vca.json")
[ -n "$schema" ] && [ -f "$WORK/vca/examples/$schema" ] ||
  { echo "the example names no schema of the SDK: '$schema'"; exit 1; }
echo "== the example names the SDK's patch schema: $schema"
# The validation's JUnit XML where CI looks for it, and the validator's page in the SDK.
for preset in native win32; do
  report=$WORK/vca/build/$preset/validation/vca_validation_strict.xml
  grep -q '<testcase classname="modhost.validate.DEV_VCA" name="sequences"' "$report" ||
    { echo "$preset: no JUnit report of the validation at $report"; exit 1; }
done
[ -f "$SDK/share/doc/se_sdk2/validation.md" ] || { echo "the SDK has no docs/validation.md"; exit 1; }
# A declaration to the validator beside the project's CMakeLists.txt lands
# beside the library on both builds, and the validation reads it: one that
# names a pin the module does not describe fails it.
cat >"$WORK/vca/vca.validation.json" <<'JSON'
{"identifier": "DEV_VCA", "splitting": {"why": "names a pin the module lacks", "read_once_per_call": ["No Such Pin"]}}
JSON
for preset in native win32; do
  (cd "$WORK/vca" && cmake --preset $preset && cmake --build --preset $preset) >"$work/step.log" 2>&1 ||
    { tail -30 "$work/step.log"; echo "$preset: the build with a declaration failed"; exit 1; }
  [ -f "$WORK/vca/build/$preset/bin/vca.validation.json" ] || { echo "$preset: no declaration beside the library"; exit 1; }
done
if (cd "$WORK/vca" && ctest --preset native -R '^vca_validation_strict$' >"$work/step.log" 2>&1); then
  echo "the validation passed on a declaration naming a pin the module lacks"; exit 1
fi
rm "$WORK/vca/vca.validation.json" "$WORK/vca/build/native/bin/vca.validation.json" "$WORK/vca/build/win32/bin/vca.validation.json"
echo "== a declaration beside the project reaches both builds and the validation"
[ -f "$WORK/vca/build/win32/bin/vca.dll" ] || { echo "no DLL"; exit 1; }
echo "== a validated DLL $((SECONDS - began)) s after unpacking: $WORK/vca/build/win32/bin/vca.dll"
