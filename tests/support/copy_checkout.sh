# Sourced by the shell tests, which start from a checkout never built:
# copy_checkout FROM TO copies FROM's files as they stand, without its builds.
copy_checkout() {
  local from=$1 to=$2
  mkdir -p "$to"
  if git -C "$from" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$from" && git ls-files -z --cached --others --exclude-standard | xargs -0 tar -cf - 2>/dev/null) |
      tar -xf - -C "$to"
  else
    tar -C "$from" --exclude=./build -cf - . | tar -xf - -C "$to"
  fi
}

# A scratch folder that goes with the test, and a count of its failures, each
# named on standard error as it is found: the test ends with [ "$failures" -eq 0 ].
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vga-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
