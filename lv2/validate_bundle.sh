#!/usr/bin/env bash
# validate_bundle.sh BUNDLE_DIR: the bundle's Turtle against the LV2 schemas that lv2-dev installs,
# with Debian's sord_validate. Its exit code alone misses some faults (trailing garbage exits 0 with
# a line starting with "error"), so both are checked. Exits non-zero with the report on any error.
set -uo pipefail
bundle=$1
validator=$(command -v sord_validate) || { echo "sord_validate not found (apt-get install sordi)" >&2; exit 1; }
mapfile -t schemas < <(dpkg -L lv2-dev 2>/dev/null | grep '\.ttl$')
if [ "${#schemas[@]}" -eq 0 ]; then
  mapfile -t schemas < <(find /usr/lib/lv2 /usr/local/lib/lv2 -name '*.ttl' 2>/dev/null)
fi
if [ "${#schemas[@]}" -eq 0 ]; then
  echo "no LV2 schemas found (apt-get install lv2-dev)" >&2; exit 1
fi
report=$("$validator" "${schemas[@]}" "$bundle"/*.ttl 2>&1)
status=$?
if [ "$status" -ne 0 ] || grep -qiE '^(error|warning)' <<<"$report"; then
  echo "sord_validate: $bundle is not valid:" >&2
  echo "$report" >&2
  exit 1
fi
