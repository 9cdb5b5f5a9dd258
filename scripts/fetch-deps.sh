#!/usr/bin/env bash
# Fetches the pinned npm packages of scripts/npm-pins.txt into .deps/ (outside
# git): `npm pack`, the tarball's sha512 checked against the pinned integrity,
# then unpacked into .deps/<folder>. A folder already unpacked from the same
# integrity is kept, so a second run costs nothing. Nothing from the packages
# is run: they only bring source files, libraries and model files.
#   scripts/fetch-deps.sh [DEST]     (DEST defaults to <repo>/.deps)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dest="${1:-$here/.deps}"
pins="$here/scripts/npm-pins.txt"
mkdir -p "$dest"

while read -r name version integrity folder; do
  case "$name" in ''|'#'*) continue ;; esac
  target="$dest/$folder"
  if [ -f "$target/.integrity" ] && [ "$(cat "$target/.integrity")" = "$integrity" ]; then
    continue
  fi
  if ! command -v npm >/dev/null 2>&1; then
    echo "fetch-deps: npm is missing (apt-get install nodejs npm)" >&2
    exit 1
  fi
  echo "fetch-deps: $name@$version"
  work="$(mktemp -d "$dest/.fetch.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && npm pack --silent --ignore-scripts "$name@$version" >/dev/null)
  tarball="$(ls "$work"/*.tgz)"
  got="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
  if [ "$got" != "$integrity" ]; then
    echo "fetch-deps: $name@$version does not match its pinned integrity" >&2
    echo "  expected $integrity" >&2
    echo "  got      $got" >&2
    exit 1
  fi
  mkdir "$work/unpacked"
  tar -xzf "$tarball" -C "$work/unpacked" --no-same-owner
  echo "$integrity" > "$work/unpacked/package/.integrity"
  rm -rf "$target"
  mv "$work/unpacked/package" "$target"
  rm -rf "$work"
  trap - EXIT
done < "$pins"
