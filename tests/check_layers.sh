#!/usr/bin/env bash
# The layers of the build, checked on every #include line:
#   core/      includes nothing of ours above it (app/, platform/, tools/, tests/)
#              and none of GTK, WebKit, GLib, PulseAudio, libsecret or curl;
#   platform/  never includes app/, tools/ or tests/;
#   app/       includes GTK and WebKit only in app/window/.
# Usage: check_layers.sh SOURCE_ROOT   (exit 1 with the offending lines)
set -u
root="${1:?usage: check_layers.sh SOURCE_ROOT}"
cd "$root" || exit 2
faults=0

forbid() {  # description, folder, extended regex of the included name, [folder to skip]
  local found
  found=$(grep -rnE --include='*.hpp' --include='*.cpp' --include='*.h' \
            "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($3)" "$2" 2>/dev/null |
          { if [ -n "${4:-}" ]; then grep -v "^$4/"; else cat; fi; })
  if [ -n "$found" ]; then
    echo "$1:"
    echo "$found" | sed 's/^/  /'
    faults=1
  fi
}

system_ui='gtk/|gdk/|webkit2/|glib|gio/|pulse/|libsecret/|curl/'
forbid "core/ includes a layer above it" core 'app/|platform/|tools/|tests/'
forbid "core/ includes a system library of the platform" core "$system_ui"
forbid "platform/ includes app/" platform 'app/|tools/|tests/'
forbid "app/ outside app/window/ includes GTK or WebKit" app 'gtk/|gdk/|webkit2/' app/window

if [ "$faults" -eq 0 ]; then echo "layers: ok"; fi
exit "$faults"
