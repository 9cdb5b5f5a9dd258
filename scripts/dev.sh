#!/usr/bin/env bash
# Set-up, build, run and test on a Debian 12 machine.
#   scripts/dev.sh run    install what is missing, build, start the application
#   scripts/dev.sh test   install what is missing, build, run every test
# Safe to run again: installed packages and an existing build are reused.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
started=$(date +%s)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
  local wanted=() missing=()
  mapfile -t wanted < <(grep -v -e '^#' -e '^[[:space:]]*$' scripts/apt-packages.txt)
  for p in "${wanted[@]}"; do
    # Node.js from another source carries its own npm; Debian's would clash.
    if { [ "$p" = nodejs ] || [ "$p" = npm ]; } && command -v "${p/nodejs/node}" >/dev/null 2>&1; then
      continue
    fi
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
      missing+=("$p")
    fi
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "== installing: ${missing[*]}"
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

build() {
  scripts/fetch-deps.sh
  # A configure that stopped half way leaves a cache but no build files.
  if [ ! -f build/build.ninja ]; then
    cmake --preset default
  fi
  cmake --build build -j "$(nproc)"
}

case "${1:-}" in
  run)
    install_packages
    build
    shift
    exec build/bin/quorlane-tools "$@"
    ;;
  test)
    install_packages
    build
    status=0
    ctest --test-dir build --output-on-failure -j "$(nproc)" || status=$?
    echo "== tests finished in $(( $(date +%s) - started )) s (exit $status)"
    exit "$status"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
