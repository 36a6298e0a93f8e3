# How this machine runs 32-bit programs, and how ./dev makes it run them
# (sourced by ./dev).
#
# Some kernels refuse every 32-bit program ("Exec format error"). There the
# x86 tests run under QEMU's user-mode emulator, which binfmt_misc hands every
# 32-bit ELF file to, and so do the win32 tests: Wine's loader for 32-bit
# Windows programs is such a file. Wine reserves its address space with
# MAP_FIXED_NOREPLACE, which QEMU honours from version 8 on; the emulator
# therefore comes from the backports suite of the machine's own Debian archive
# when the release's own is older.
#
# A machine that runs 32-bit code natively is left as it is: an emulator entry
# would take precedence over native execution. SE_EMULATE_32BIT=1 forces the
# emulated path there for one run and removes the entry afterwards.

QEMU_MIN_MAJOR=8
BINFMT_DIR=/proc/sys/fs/binfmt_misc
BINFMT_ENTRY=se-qemu-i386  # the project's own entry: removing it never touches another's
# 32-bit little-endian ELF executables and shared objects for the i386 machine
I386_ELF_MAGIC='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
I386_ELF_MASK='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

# run32_how: "native", "qemu VERSION" or "none". The 32-bit dynamic loader
# prints its own version natively; under QEMU, QEMU_VERSION makes the emulator
# print its version instead (in about 30 ms either way).
run32_how() {
  local answer
  answer=$(QEMU_VERSION=1 timeout 20 /lib32/ld-linux.so.2 --version 2>/dev/null | head -n1) || true
  case "$answer" in
    *qemu*) echo "qemu $(sed -E 's/.*version ([0-9][0-9.]*).*/\1/' <<<"$answer")" ;;
    *ld.so*) echo native ;;
    *) echo none ;;
  esac
}

run32_usable() {  # run32_usable HOW: whether the tests can run that way
  case "$1" in
    native) return 0 ;;
    qemu\ *) local version=${1#qemu }; [ "${version%%.*}" -ge "$QEMU_MIN_MAJOR" ] 2>/dev/null ;;
    *) return 1 ;;
  esac
}

run32_describe() {  # run32_describe HOW: a phrase for the test report
  case "$1" in
    native) echo "natively" ;;
    qemu\ *) echo "under emulation (QEMU ${1#qemu })" ;;
    *) echo "not at all" ;;
  esac
}

# The address of the machine's own Debian archive: the URI of the apt source
# that serves the release itself, in deb822 (.sources) or one-line form.
debian_archive_uri() {
  local codename=$1
  {
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk -v suite="$codename" '
      /^[[:space:]]*$/ { if (uri != "" && found) { print uri; exit } uri = ""; found = 0; next }
      tolower($1) == "uris:" { uri = $2 }
      tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == suite) found = 1 }
      END { if (uri != "" && found) print uri }'
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | awk -v suite="$codename" '
      $1 == "deb" { i = 2; if ($i ~ /^\[/) while ($i !~ /\]$/) i++; if ($i ~ /^\[/ || $i ~ /\]$/) i++
                    if ($(i + 1) == suite) print $i }'
  } | grep -m1 -E '^(https?|file|mirror)[:+]'
}

install_backported_qemu() {
  local codename uri list=/etc/apt/sources.list.d/se-backports.sources
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  if ! apt-cache policy 2>/dev/null | grep -q " $codename-backports/"; then
    uri=$(debian_archive_uri "$codename") || true
    if [ -z "$uri" ]; then
      echo "no apt source for Debian $codename found: cannot add $codename-backports for QEMU" >&2
      return 1
    fi
    echo "== adding $codename-backports from $uri (for QEMU $QEMU_MIN_MAJOR or later)"
    printf 'Types: deb\nURIs: %s\nSuites: %s-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$uri" "$codename" > "$list"
    apt_get update
  fi
  echo "== installing qemu-user from $codename-backports"
  apt_get install -y --no-install-recommends -t "$codename-backports" qemu-user
}

qemu_i386_binary() {
  local candidate
  for candidate in /usr/bin/qemu-i386-static /usr/bin/qemu-i386; do
    [ -x "$candidate" ] && { echo "$candidate"; return 0; }
  done
  return 1
}

register_qemu_i386() {  # (re-)registers the emulator for 32-bit ELF files
  local qemu
  qemu=$(qemu_i386_binary) || return 1
  if [ ! -e "$BINFMT_DIR/register" ]; then
    mount -t binfmt_misc binfmt_misc "$BINFMT_DIR" && BINFMT_MOUNTED_HERE=1
  fi
  # Flag F opens the emulator now, so an upgraded one needs a new entry.
  [ -e "$BINFMT_DIR/$BINFMT_ENTRY" ] && echo -1 > "$BINFMT_DIR/$BINFMT_ENTRY"
  printf ':%s:M::%s:%s:%s:F\n' "$BINFMT_ENTRY" "$I386_ELF_MAGIC" "$I386_ELF_MASK" "$qemu" > "$BINFMT_DIR/register"
}

unregister_qemu_i386() {  # and unmounts binfmt_misc if this run mounted it
  [ -e "$BINFMT_DIR/$BINFMT_ENTRY" ] && echo -1 > "$BINFMT_DIR/$BINFMT_ENTRY"
  [ -n "${BINFMT_MOUNTED_HERE:-}" ] && umount "$BINFMT_DIR"
  return 0
}

# setup32: makes 32-bit programs runnable when they are not, or run through a
# QEMU too old for Wine (as root), and sets RUN32 to how they run then
# ("native", "qemu VERSION" or "none"). Not root, it changes nothing.
setup32() {
  RUN32=$(run32_how)
  local forced= qemu version
  case "${SE_EMULATE_32BIT:-0}" in 0 | "") ;; *) forced=1 ;; esac
  if [ -z "$forced" ] || [ "$RUN32" != native ]; then
    run32_usable "$RUN32" && return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    [ -n "$forced" ] && echo "SE_EMULATE_32BIT needs root (binfmt_misc): 32-bit programs run as they are" >&2
    return 0
  fi
  version=
  qemu=$(qemu_i386_binary) && version=$("$qemu" --version | sed -nE '1s/.*version ([0-9][0-9.]*).*/\1/p')
  if ! run32_usable "qemu $version"; then
    install_backported_qemu || return 0
  fi
  register_qemu_i386 || return 0
  # Forced on a machine that runs 32-bit code itself: leave it as it was.
  [ "$RUN32" = native ] && trap unregister_qemu_i386 EXIT
  RUN32=$(run32_how)
}

run32_fix_hint() {  # run32_fix_hint TARGET
  echo "$1: this machine cannot run its tests (32-bit programs: $(run32_describe "$RUN32")); as root, ./dev setup32 installs qemu-user $QEMU_MIN_MAJOR+ from Debian backports and registers it for 32-bit programs"
}
