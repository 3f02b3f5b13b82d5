# Sourced by the tests that start from a checkout never built:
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
