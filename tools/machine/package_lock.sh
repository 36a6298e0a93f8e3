# Installing while another program installs (sourced by ./dev).
#
# A developer's machine may be running its own updates when ./dev needs a
# package: dpkg and apt then refuse at once ("Unable to acquire the dpkg
# frontend lock"). The run says so and waits for the other program, up to
# PACKAGE_LOCK_SECONDS in all, then goes on; apt-get gets what is left of that
# time for its own wait (DPkg::Lock::Timeout), which covers a program that
# takes the lock between the check and the install.

PACKAGE_LOCK_SECONDS=${PACKAGE_LOCK_SECONDS:-600}
# The locks dpkg and apt take, each an fcntl lock on its file.
PACKAGE_LOCKS=${PACKAGE_LOCKS:-"/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock"}
PACKAGE_LOCK_WAITED=0

package_lock_holder() {  # prints the process id holding one of the locks, if any holds one
  local file inodes=
  for file in $PACKAGE_LOCKS; do
    [ -e "$file" ] && inodes="$inodes $(stat -c %i "$file")"
  done
  [ -n "$inodes" ] || return 0
  # /proc/locks: "N: POSIX ADVISORY WRITE PID MAJOR:MINOR:INODE START END";
  # a process waiting for a lock shows as "N: -> POSIX ...".
  awk -v inodes="$inodes" '
    BEGIN { n = split(inodes, list, " "); for (i = 1; i <= n; i++) held[list[i]] = 1 }
    { f = ($2 == "->") ? 1 : 0; split($(6 + f), id, ":"); if (id[3] in held) { print $(5 + f); exit } }' /proc/locks
}

wait_for_package_manager() {
  local holder name
  while holder=$(package_lock_holder) && [ -n "$holder" ]; do
    if [ "$PACKAGE_LOCK_WAITED" -ge "$PACKAGE_LOCK_SECONDS" ]; then
      echo "== the package manager is still busy after $PACKAGE_LOCK_SECONDS s: going on" >&2
      return 0
    fi
    if [ "$PACKAGE_LOCK_WAITED" -eq 0 ]; then
      name=$(ps -o comm= -p "$holder" 2>/dev/null) || name=
      echo "== another program (${name:-process} $holder) is installing packages: waiting for it to finish," \
           "$PACKAGE_LOCK_SECONDS s at most" >&2
    fi
    sleep 5
    PACKAGE_LOCK_WAITED=$((PACKAGE_LOCK_WAITED + 5))
  done
  [ "$PACKAGE_LOCK_WAITED" -gt 0 ] && echo "== the package manager is free after $PACKAGE_LOCK_WAITED s" >&2
  return 0
}

# dpkg syncs every file it unpacks before renaming it into place: for the
# thousands of files of a first install (the cross compiler, Wine and its
# 32-bit libraries) that is much of the unpacking time on a virtual disk.
# Without the syncs, only a power loss during the install itself can leave
# files of the packages being installed empty, which installing them again
# mends.
APT_UNPACK_OPTIONS=(-o Dpkg::Options::=--force-unsafe-io)

apt_get() {  # apt_get ARG...: apt-get, unattended, after any other program installing has finished
  wait_for_package_manager
  local left=$((PACKAGE_LOCK_SECONDS - PACKAGE_LOCK_WAITED))
  [ "$left" -gt 0 ] || left=0
  DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout="$left" "${APT_UNPACK_OPTIONS[@]}" "$@"
}
