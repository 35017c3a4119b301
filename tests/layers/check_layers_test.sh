#!/usr/bin/env bash
# The include check on a small tree: one include of each kind that runs against
# the layers (up, across the products, into and out of archivers/, below
# common/, through ../ and with blanks around the hash), beside includes that
# are allowed (down, resources, a folder's own headers, tests/). The check must
# name exactly the faults and fail.
here=$(cd "$(dirname "$0")" && pwd)
output=$("$here/../../scripts/check_layers.sh" "$here/fixture" 2>/dev/null)
status=$?
failed=0
if [ "$status" -ne 1 ]; then
  echo "check_layers exited with $status, expected 1"
  failed=1
fi
if ! diff <(printf '%s\n' "$output") "$here/expected.txt"; then
  echo "check_layers named other includes than the faults of the fixture (< found, > expected)"
  failed=1
fi
exit $failed
