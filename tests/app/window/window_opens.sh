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
# And a runtime folder of its own, as a desktop session has: without one the
# accessibility bus and the page's bus proxy put their sockets under the
# shared ~/.cache ("at-spi/bus"), where a window started at the same time
# (another test) replaces or removes them under this one.
mkdir -m 700 "$dados/run"
XDG_RUNTIME_DIR="$dados/run" XDG_DATA_HOME="$dados" setsid dbus-run-session -- xvfb-run -a -f "$dados/Xauthority" -s "-screen 0 1280x1024x24 -nolisten tcp" \
  sh -c 'exec "$0" 2>"$1"' "$programa" "$erros" 2>"$dados/ambiente" &
grupo=$!

# Every process started below the program's session, by name.
descendentes() {
  ps -eo pid=,ppid=,comm= | awk -v raiz="$grupo" '
    { pai[$1] = $2; nome[$1] = $3 }
    END { for (p in pai) { q = p; while (q in pai && q != raiz) q = pai[q]; if (q == raiz) print nome[p] } }'
}
# The window is up once the page's web process runs; a busy machine may take
# a while. Then it is given a moment to settle.
for _ in $(seq 300); do
  descendentes | grep -q '^WebKitWebProces' && break
  kill -0 "$grupo" 2>/dev/null || break
  sleep 0.1
done
sleep 2
if ! kill -0 "$grupo" 2>/dev/null; then
  echo "FALHOU: o programa terminou antes de fechar a janela"; cat "$erros"; exit 1
fi
if ! descendentes | grep -q '^WebKitWebProces'; then
  echo "FALHOU: a página não abriu em 30 s"; cat "$erros"; exit 1
fi
# What the running program wrote; what a page cut off in the middle of its
# start might say when the test ends it is not the program's doing.
cp "$erros" "$dados/enquanto_abria"
kill -TERM -- "-$grupo" 2>/dev/null
wait "$grupo" 2>/dev/null
if [ -s "$dados/enquanto_abria" ]; then
  echo "FALHOU: saída de erro não vazia:"; cat "$dados/enquanto_abria"; exit 1
fi
echo "janela aberta"
