#!/bin/sh
# The suppression file hides Qt's internals, not the program's own races: the probe's race
# between two QThreads is reported (ThreadSanitizer's exit code 66 and a data-race report that
# names the probe), and the same work ordered through JoinThread is not.
#   check-tsan-suppressions.sh PROBE SUPPRESSIONS
probe=$1
supp=$2
export TSAN_OPTIONS="suppressions=$supp exitcode=66 halt_on_error=0"
out=$("$probe" race 2>&1)
rc=$?
if [ "$rc" -ne 66 ] || ! printf '%s\n' "$out" | grep -q 'WARNING: ThreadSanitizer: data race' ||
  ! printf '%s\n' "$out" | grep -q 'AddMany'; then
  printf 'the deliberate race was not reported (exit %s):\n%s\n' "$rc" "$out"
  exit 1
fi
out=$("$probe" handover 2>&1)
rc=$?
if [ "$rc" -ne 0 ]; then
  printf 'work ordered through JoinThread was reported (exit %s):\n%s\n' "$rc" "$out"
  exit 1
fi
echo "suppressions hide nothing of the program's own"
