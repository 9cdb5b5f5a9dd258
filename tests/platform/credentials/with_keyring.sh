#!/usr/bin/env bash
# Runs the credential-store integration program inside a private session bus
# with a fresh, unlocked GNOME keyring (no display, no prompts). Exit 77 tells
# ctest that the test was skipped because those programs are missing.
set -u
programa="$1"
for p in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$p" >/dev/null; then
    echo "SKIP: $p não está instalado (pacotes dbus-daemon e gnome-keyring); teste do chaveiro real pulado"
    exit 77
  fi
done
casa="$(mktemp -d)"
trap 'rm -rf "$casa"' EXIT
HOME="$casa" XDG_DATA_HOME="$casa/.local/share" dbus-run-session -- bash -c '
  echo -n senha-de-teste | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  # The daemon goes on starting in the background; a request sent before it
  # owns the service name would start a second one, which wants a prompt.
  for _ in $(seq 1 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
      grep -q "boolean true" && break
    sleep 0.05
  done
  "$0"' "$programa"
