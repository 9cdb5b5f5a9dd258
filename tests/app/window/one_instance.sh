#!/usr/bin/env bash
# A second start of the program, in the same user session, brings the running
# window to the front and ends at once: one window stays. The web process of
# that window runs in bubblewrap's sandbox.
# Usage: one_instance.sh PROGRAM   (run under dbus-run-session and xvfb-run)
set -u
programa="$1"
dados="$(mktemp -d)"
trap 'kill "$primeiro" 2>/dev/null; wait "$primeiro" 2>/dev/null; rm -rf "$dados"' EXIT
export XDG_DATA_HOME="$dados"
# The desktop's keyring and accessibility bus are not part of this test.
export NO_AT_BRIDGE=1

# The program's windows, by their class. xwininfo gives up when a window
# goes away while it walks the tree (the toolkit makes and drops some while
# starting): such a walk is taken again.
janelas() {
  local arvore
  for _ in 1 2 3 4 5; do
    if arvore=$(xwininfo -root -tree 2>/dev/null); then
      grep -c '("br.quorlane.tools" ' <<<"$arvore"
      return
    fi
    sleep 0.1
  done
  echo "?"
}

"$programa" 2>"$dados/primeiro.err" &
primeiro=$!
# Waits up to 10 s until two looks in a row, half a second apart, see N windows.
esperar_janelas() {
  local antes=""
  for _ in $(seq 1 20); do
    local agora
    agora=$(janelas)
    [ "$agora" = "$1" ] && [ "$antes" = "$1" ] && return 0
    antes=$agora
    sleep 0.5
  done
  return 1
}

esperar_janelas 1 || {
  echo "FALHOU: a primeira janela não abriu ($(janelas) janelas)"; xwininfo -root -tree | grep -i quorlane
  kill -0 "$primeiro" || echo "o programa terminou"; cat "$dados/primeiro.err"; exit 1
}

timeout 20 "$programa" 2>"$dados/segundo.err"
status=$?
[ "$status" = 0 ] || { echo "FALHOU: o segundo início terminou com $status"; cat "$dados/segundo.err"; exit 1; }
esperar_janelas 1 || { echo "FALHOU: $(janelas) janelas abertas"; xwininfo -root -tree | grep -i quorlane; exit 1; }
kill -0 "$primeiro" || { echo "FALHOU: o primeiro programa terminou"; exit 1; }

# The page's process is a child of bwrap, itself started by the program.
sandbox=$(ps -eo pid=,ppid=,comm= | awk -v p="$primeiro" '$2 == p && $3 == "bwrap" {print $1}')
[ -n "$sandbox" ] || { echo "FALHOU: o processo da página não está no sandbox"; ps -ef | grep -i webkit; exit 1; }
echo "uma janela, página no sandbox"
