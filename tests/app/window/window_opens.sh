#!/usr/bin/env bash
# The program as the physician starts it (no automation) opens its window and
# keeps running, with nothing on standard error, until the window is closed.
# Usage: window_opens.sh PROGRAM
set -u
programa="$1"
dados="$(mktemp -d)"
erros="$dados/stderr"
trap 'rm -rf "$dados"' EXIT

# The X authority file lives in our folder: xvfb-run would otherwise make a
# temporary folder of its own, which it cannot remove when it is terminated.
: >"$dados/Xauthority"
# A session bus, as a desktop has: the sandboxed page reaches the
# accessibility bus through it instead of warning that there is none.
# Only the program's own standard error is looked at, not the bus daemon's.
XDG_DATA_HOME="$dados" setsid dbus-run-session -- xvfb-run -a -f "$dados/Xauthority" -s "-screen 0 1280x1024x24 -nolisten tcp" \
  sh -c 'exec "$0" 2>"$1"' "$programa" "$erros" 2>"$dados/ambiente" &
grupo=$!
sleep 3
if ! kill -0 "$grupo" 2>/dev/null; then
  echo "FALHOU: o programa terminou antes de fechar a janela"; cat "$erros"; exit 1
fi
kill -TERM -- "-$grupo" 2>/dev/null
wait "$grupo" 2>/dev/null
if [ -s "$erros" ]; then
  echo "FALHOU: saída de erro não vazia:"; cat "$erros"; exit 1
fi
echo "janela aberta"
