#!/usr/bin/env bash
# The installed program with its best speech plug-in, and one this processor
# never uses, cut to 4,096 bytes (an interrupted update, a full disk): a
# plug-in cut short would end the program with a bus error while it loads.
# From the installed copy, `quorlane-cli versoes` names the next best and
# ends well, the window opens (window_opens.sh), and a consultation recorded
# in the window transcribes (ui/e2e/transcricao.pulse.mjs under a private
# sound server; 77 where PulseAudio cannot run).
# Usage: cut_plugin_window.sh CMAKE BUILD_DIR NODE SOURCE_DIR
set -u
cmake="$1"; build="$2"; node="$3"; fonte="$4"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$cmake" --install "$build" --component quorlane --prefix "$tmp/instalado" >/dev/null || exit 1
cli="$tmp/instalado/bin/quorlane-cli"
lib="$tmp/instalado/lib"
variante_em_uso() { env -u LD_LIBRARY_PATH "$cli" versoes 2>&1 | sed -n 's/^variante da CPU: \([a-z0-9_]*\)$/\1/p'; }
melhor="$(variante_em_uso)"
[ -n "$melhor" ] || { echo "FALHOU: nenhuma variante em uso"; exit 1; }
nao_usada=sapphirerapids; [ "$melhor" = sapphirerapids ] && nao_usada=piledriver
truncate -s 4096 "$lib/libggml-cpu-$melhor.so" "$lib/libggml-cpu-$nao_usada.so"
saida="$(env -u LD_LIBRARY_PATH "$cli" versoes 2>&1)" || { echo "FALHOU: versoes: $saida"; exit 1; }
outra="$(variante_em_uso)"
echo "cortadas: libggml-cpu-$melhor.so e libggml-cpu-$nao_usada.so; variante em uso: $outra"
[ -n "$outra" ] && [ "$outra" != "$melhor" ] || { echo "FALHOU: $saida"; exit 1; }

"$(dirname "$0")/window_opens.sh" "$tmp/instalado/bin/quorlane-tools" || { echo "FALHOU: a janela não abriu"; exit 1; }

export QUORLANE_BIN="$tmp/instalado/bin/quorlane-tools" QUORLANE_CLI="$cli"
env -u LD_LIBRARY_PATH "$fonte/tests/platform/audio/with_pulse_server.sh" \
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$node" --test "$fonte/ui/e2e/transcricao.pulse.mjs"
