# Sourced by the other scripts: makes sure the Debian packages the project
# needs are there, installing them when this user can, and answers --help.
tools_folder=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# What building needs (clang for tools/dos-cc, the one compiler that takes
# Microsoft's inline assembly blocks, and its LLVM's headers for the pass that
# puts a DOS program's code on the emulated clock); what the tests need on top
# (a virtual X server for the window, with xdotool to type into it and
# ImageMagick to grab it; tmux for the terminal).
build_packages=(cmake g++ make pkg-config libgtest-dev libsdl2-dev libgif-dev libx11-dev clang llvm-14-dev zlib1g-dev)
test_packages=(xvfb xauth xdotool imagemagick tmux)
# What the fuzz targets need: clang and its libFuzzer and sanitizer runtimes.
fuzz_packages=(clang libclang-rt-14-dev)
# What the benchmarks need: Google Benchmark, and for the window's figures a
# virtual X server that xdotool types into.
bench_packages=(libbenchmark-dev xvfb xauth xdotool)
# What remaking the character fonts needs (tools/font/make_fonts.sh): the
# generator's interpreter and the two font packages it reads.
font_packages=(python3 xfonts-base xfonts-terminus)
# What the web build needs (the compiler to WebAssembly, and node, which runs
# its tools and serves the pages), and what its tests need on top: a browser,
# and npm for their driver. Node's own packaging elsewhere than Debian's brings
# npm along and conflicts with Debian's.
web_packages=(emscripten nodejs)
web_test_packages=(chromium)
command -v npm >/dev/null || web_test_packages+=(npm)

ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local install=(apt-get install -y --no-install-recommends "${missing[@]}")
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive "${install[@]}"
  elif sudo -n true 2>/dev/null; then
    sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive "${install[@]}"
  else
    echo "Some packages are missing. Install them with:" >&2
    echo "  sudo ${install[*]}" >&2
    exit 1
  fi
}

# Configures and builds one preset, quietly unless something fails; further
# arguments go to the build (--target NAME...).
build_preset() {
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "$@"
}

# The web tests' driver, as package-lock.json pins it, unless it is there already.
install_web_test_driver() {
  local folder=tests/web
  if [ ! "$folder/node_modules/.package-lock.json" -nt "$folder/package-lock.json" ]; then
    (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  fi
}

# Says on standard error, before a preset's first build, that it builds once
# and about how long that takes, so that a first run is not silent for a
# minute: the programs take about a minute of processor time to build (native
# or web), spread over the jobs build_preset runs.
announce_first_build() {
  local preset=$1
  [ ! -f "build/$preset/CMakeCache.txt" ] || return 0
  local cores jobs
  cores=$(nproc)
  jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$cores}
  [[ "$jobs" =~ ^[0-9]+$ ]] && [ "$jobs" -gt 0 ] && [ "$jobs" -le "$cores" ] || jobs=$cores
  echo "Building the programs ($preset preset) once, the first time: about $((60 / jobs + 5)) s with $jobs jobs;" \
       "later runs start at once." >&2
}

# A tool's --help (or -h): the comment at its top, which says how to call it,
# and status 0. The tools change folder first, which a relative $0 may miss.
answer_help() {
  case "${1:-}" in
    -h | --help) ;;
    *) return 0 ;;
  esac
  local script=$0
  [ -f "$script" ] || script=$(find "$tools_folder" -name "${0##*/}" -print -quit)
  sed -n '2,/^[^#]/s/^#\( \|$\)//p' "$script"
  exit 0
}
