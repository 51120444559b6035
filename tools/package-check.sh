#!/usr/bin/env bash
# The administrator's checks of the Debian package, on this machine:
#   tools/package-check.sh [BUILD_DIR]        (default: build)
# builds the package from the build tree (cpack), runs lintian, desktop-file-validate and
# appstreamcli validate, installs it with apt-get, checks --version of every program and the
# manual pages, starts morvica-sms under Xvfb on a new user's home (the XDG data folder must appear
# with its files), starts and stops the service, removes the package (only /var/lib/morvica-sms
# may be left) and purges it (nothing left).
#
# It installs into the running system, so it needs root and dpkg; without them it exits 77, which
# CTest counts as skipped. SMS_PACKAGE_CHECK=0 skips it too. It does not use a debootstrap chroot:
# building one downloads and installs a whole system and Qt, far longer than the rest of the run.
set -uo pipefail

BUILD=$(cd "${1:-build}" && pwd)
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
PACKAGE=morvica-sms
PROGRAMS=(morvica-sms morvica-headless morvica-queue morvica-send morvica-pdu morvica-migrate modemsim
  morvica-jet4dump morvica-token)
SKIP=77

skip() {
  echo "skipped: $*"
  exit $SKIP
}
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
pass() { echo "ok: $*"; }
# Installed, or removed with its configuration (and so its data) kept.
known_to_dpkg() { dpkg-query -W -f='${db:Status-Status}' "$PACKAGE" 2>/dev/null | grep -qv '^not-installed$'; }

[ "${SMS_PACKAGE_CHECK:-1}" = 0 ] && skip "SMS_PACKAGE_CHECK=0"
[ "$(id -u)" -eq 0 ] || skip "not root: the check installs the package into this system"
command -v dpkg >/dev/null && command -v apt-get >/dev/null || skip "no dpkg/apt-get: not a Debian system"
for tool in cpack lintian desktop-file-validate appstreamcli xvfb-run man systemd-analyze runuser setpriv useradd; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run tools/install-deps.sh"
done

# One check at a time on this machine: two would fight over dpkg's lock and the installed files.
exec 9>/tmp/morvica-package-check.lock
flock -w 1800 9 || fail "another package check holds /tmp/morvica-package-check.lock"

WORK=$(mktemp -d /tmp/morvica-package-check.XXXXXX)
CHECK_USER=""
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  [ -n "$CHECK_USER" ] && userdel -r "$CHECK_USER" >/dev/null 2>&1
  # Leave the machine as it was: the package is not left installed after a failed run either.
  if known_to_dpkg; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "$PACKAGE" >/dev/null 2>&1
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# A package left installed by an interrupted run would hide what a fresh install does.
if known_to_dpkg; then
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "$PACKAGE" >/dev/null || fail "cannot purge an old $PACKAGE"
fi

# 1. Build the package from the build tree.
version=$(sed -n 's/^inline constexpr char Version\[\] = "\(.*\)";/\1/p' "$BUILD/generated/core/base/BuildConfig.h")
[ -n "$version" ] || fail "no version in $BUILD/generated/core/base/BuildConfig.h"
deb="$BUILD/${PACKAGE}_${version}_$(dpkg --print-architecture).deb"
rm -f "$deb"
(cd "$BUILD" && cpack -G DEB) >"$WORK/cpack.log" 2>&1 || {
  cat "$WORK/cpack.log"
  fail "cpack"
}
[ -f "$deb" ] || fail "cpack made no $deb"
pass "built $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"
dpkg-deb -f "$deb" Depends | grep -q "libqt6core6" || fail "Depends computed by dpkg-shlibdeps are missing"
pass "Depends: $(dpkg-deb -f "$deb" Depends)"
if dpkg-deb -c "$deb" | grep -E "$BUILD|/home/|\.a$|\.o$|CMakeFiles"; then
  fail "the package holds files of the build tree"
fi

# 2. Static checks.
lintian --fail-on error --display-info "$deb" >"$WORK/lintian.log" 2>&1
lintian_status=$?
grep -v "^N:" "$WORK/lintian.log" | sed 's/^/  lintian: /'
[ $lintian_status -eq 0 ] || fail "lintian reports errors"
pass "lintian: no errors ($(grep -c '^W:' "$WORK/lintian.log") warnings)"
dpkg-deb -x "$deb" "$WORK/root"
for desktop in "$WORK"/root/usr/share/applications/*.desktop; do
  desktop-file-validate "$desktop" || fail "desktop-file-validate $(basename "$desktop")"
done
pass "desktop-file-validate"
for metainfo in "$WORK"/root/usr/share/metainfo/*.xml; do
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $(basename "$metainfo")"
done
pass "appstreamcli validate"

# 3. Install as an administrator would.
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >"$WORK/install.log" 2>&1 || {
  cat "$WORK/install.log"
  fail "apt-get install $deb"
}
pass "apt-get install ./$(basename "$deb")"
dpkg-query -L "$PACKAGE" | sort >"$WORK/files"
for program in "${PROGRAMS[@]}"; do
  out=$("$program" --version 2>&1) || fail "$program --version exits $?"
  [ "$out" = "$program $version" ] || fail "$program --version prints \"$out\", not \"$program $version\""
  page=$(man -w "$program" 2>/dev/null) || fail "man -w $program"
  case "$page" in /usr/share/man/man1/*) ;; *) fail "man -w $program: $page" ;; esac
done
pass "--version ($version) and man -w for ${PROGRAMS[*]}"
getent passwd morvica-sms >/dev/null || fail "no user morvica-sms"
id -nG morvica-sms | grep -qw dialout || fail "morvica-sms is not in dialout"
[ "$(stat -c %U /var/lib/morvica-sms)" = morvica-sms ] || fail "/var/lib/morvica-sms does not belong to morvica-sms"
pass "user morvica-sms (in dialout) and /var/lib/morvica-sms"

# 4. The desktop program on a new user's home: the XDG data folder appears with its files.
CHECK_USER="mvcheck$$"
useradd -m -s /bin/sh "$CHECK_USER" || fail "useradd"
home=$(getent passwd "$CHECK_USER" | cut -d: -f6)
runuser -u "$CHECK_USER" -- env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 \
  xvfb-run -a morvica-sms >"$WORK/gui.log" 2>&1 &
PIDS+=($!)
folder="$home/.local/share/morvica-sms"
expected=(SMSdb.mdb SMb.dll Communicate.dll WAV/SendMsg.wav help/index.html)
for _ in $(seq 1 120); do
  missing=0
  for f in "${expected[@]}"; do [ -s "$folder/$f" ] || missing=1; done
  [ $missing -eq 0 ] && break
  sleep 0.5
done
for f in "${expected[@]}"; do
  [ -s "$folder/$f" ] || {
    cat "$WORK/gui.log"
    fail "morvica-sms under Xvfb made no $folder/$f"
  }
done
pgrep -u "$CHECK_USER" -x morvica-sms >/dev/null || {
  cat "$WORK/gui.log"
  fail "morvica-sms did not keep running under Xvfb"
}
pkill -TERM -u "$CHECK_USER" -x morvica-sms
for _ in $(seq 1 40); do pgrep -u "$CHECK_USER" -x morvica-sms >/dev/null || break; sleep 0.5; done
pkill -KILL -u "$CHECK_USER" >/dev/null 2>&1
wait 2>/dev/null
PIDS=()
userdel -r "$CHECK_USER" >/dev/null 2>&1
CHECK_USER=""
pass "morvica-sms under Xvfb filled ~/.local/share/morvica-sms from /usr/share/morvica-sms"

# 5. The service.
unit=/usr/lib/systemd/system/morvica-headless.service
[ -f "$unit" ] || fail "no $unit"
[ -f /usr/lib/systemd/user/morvica-headless.service ] || fail "no user unit"
systemd-analyze verify "$unit" >"$WORK/verify.log" 2>&1 || {
  cat "$WORK/verify.log"
  fail "systemd-analyze verify $unit"
}
pass "systemd-analyze verify"
if [ -d /run/systemd/system ]; then
  systemctl is-enabled morvica-headless.service >/dev/null 2>&1 && fail "the service is enabled by the install"
  systemctl start morvica-headless.service || fail "systemctl start"
  for _ in $(seq 1 60); do [ -s /var/lib/morvica-sms/SMSdb.mdb ] && break; sleep 0.5; done
  systemctl is-active --quiet morvica-headless.service || fail "the service is not running"
  systemctl stop morvica-headless.service || fail "systemctl stop"
  systemctl is-failed --quiet morvica-headless.service && fail "the service failed on stop"
  pass "systemctl start and stop"
else
  echo "skipped: no systemd (PID 1 is $(ps -p 1 -o comm=)): the unit's ExecStart runs by hand as its user"
  exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
  service_user=$(sed -n 's/^User=//p' "$unit")
  # shellcheck disable=SC2086 # the command line is split as systemd splits it
  # setpriv execs the command itself (runuser would stay between, and answer SIGTERM on its own), as
  # systemd does.
  (cd /var/lib/morvica-sms && exec setpriv --reuid="$service_user" --regid="$service_user" --init-groups \
    env HOME=/var/lib/morvica-sms $exec_start) >"$WORK/service.log" 2>&1 &
  service_pid=$!
  PIDS+=($service_pid)
  for _ in $(seq 1 60); do [ -s /var/lib/morvica-sms/SMSdb.mdb ] && break; sleep 0.5; done
  sleep 1
  kill -0 "$service_pid" 2>/dev/null || {
    cat "$WORK/service.log"
    fail "$exec_start ended by itself"
  }
  [ "$(stat -c %U /var/lib/morvica-sms/SMSdb.mdb)" = "$service_user" ] || fail "the database is not $service_user's"
  kill -TERM "$service_pid"
  stop_wait=$(sed -n 's/^TimeoutStopSec=//p' "$unit")
  for _ in $(seq 1 $((stop_wait * 2))); do kill -0 "$service_pid" 2>/dev/null || break; sleep 0.5; done
  kill -0 "$service_pid" 2>/dev/null && fail "$exec_start did not end within TimeoutStopSec=$stop_wait after SIGTERM"
  wait "$service_pid"
  status=$?
  PIDS=()
  [ $status -eq 0 ] || {
    cat "$WORK/service.log"
    fail "$exec_start exited $status after SIGTERM"
  }
  pass "$exec_start as $service_user: started on /var/lib/morvica-sms, ended by SIGTERM with 0"
fi

# 6. Remove: nothing of the package is left but the data under /var/lib; purge takes that too.
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq "$PACKAGE" >"$WORK/remove.log" 2>&1 || {
  cat "$WORK/remove.log"
  fail "apt-get remove"
}
left=0
while read -r path; do
  if [ -e "$path" ] && [ ! -d "$path" ]; then
    echo "left after remove: $path"
    left=1
  fi
done <"$WORK/files"
[ $left -eq 0 ] || fail "files of the package are left after remove"
[ -s /var/lib/morvica-sms/SMSdb.mdb ] || fail "remove took the data under /var/lib/morvica-sms"
pass "apt-get remove: only /var/lib/morvica-sms is left"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "$PACKAGE" >"$WORK/purge.log" 2>&1 || {
  cat "$WORK/purge.log"
  fail "apt-get purge"
}
[ -e /var/lib/morvica-sms ] && fail "purge left /var/lib/morvica-sms"
known_to_dpkg && fail "still known to dpkg"
pass "apt-get purge: /var/lib/morvica-sms removed"
echo "package check passed"
