#!/usr/bin/env bash
# The installed program with a page of its best speech plug-in, and of one
# this processor never uses, made zeros in place at the same length (a bad
# sector, a write cut short inside the file): the page holding the score
# function, then the relocations, then the dynamic symbols. Loading such a
# file ends the program in the loader or in its score function. The install
# recorded each plug-in's digest beside them (cpu-plugins.sha256, in
# sha256sum's format); both damaged files differ from it and are passed
# over: `quorlane-cli versoes` names the next best and ends well, and the
# window opens (window_opens.sh), for each of the three places.
# Usage: zeroed_plugin_window.sh CMAKE BUILD_DIR ZERO_PLUGIN_PAGE
set -u
cmake="$1"; build="$2"; zerar="$3"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$cmake" --install "$build" --component quorlane --prefix "$tmp/instalado" >/dev/null || exit 1
cli="$tmp/instalado/bin/quorlane-cli"
lib="$tmp/instalado/lib"
(cd "$lib" && sha256sum --quiet --strict -c cpu-plugins.sha256) ||
  { echo "FALHOU: a instalação não confere com a sua lista de digestos"; exit 1; }
[ "$(grep -c 'libggml-cpu-.*\.so$' "$lib/cpu-plugins.sha256")" = "$(ls "$lib" | grep -c '^libggml-cpu-.*\.so$')" ] ||
  { echo "FALHOU: a lista de digestos não nomeia cada plug-in instalado"; exit 1; }
mkdir "$tmp/originais" && cp "$lib"/libggml-cpu-*.so "$tmp/originais/" || exit 1

variante_em_uso() { env -u LD_LIBRARY_PATH "$cli" versoes 2>&1 | sed -n 's/^variante da CPU: \([a-z0-9_]*\)$/\1/p'; }
melhor="$(variante_em_uso)"
[ -n "$melhor" ] || { echo "FALHOU: nenhuma variante em uso"; exit 1; }
nao_usada=sapphirerapids; [ "$melhor" = sapphirerapids ] && nao_usada=piledriver

for parte in nota relocacoes simbolos; do
  for v in "$melhor" "$nao_usada"; do
    cp "$tmp/originais/libggml-cpu-$v.so" "$lib/" &&
      "$zerar" "$lib/libggml-cpu-$v.so" "$parte" &&
      cmp -s <(stat -c %s "$lib/libggml-cpu-$v.so") <(stat -c %s "$tmp/originais/libggml-cpu-$v.so") ||
      { echo "FALHOU: não consegui zerar $parte em libggml-cpu-$v.so"; exit 1; }
  done
  saida="$(env -u LD_LIBRARY_PATH "$cli" versoes 2>&1)" || { echo "FALHOU ($parte): versoes: $saida"; exit 1; }
  outra="$(variante_em_uso)"
  echo "página de $parte zerada em libggml-cpu-$melhor.so e libggml-cpu-$nao_usada.so; variante em uso: $outra"
  [ -n "$outra" ] && [ "$outra" != "$melhor" ] && [ "$outra" != "$nao_usada" ] || { echo "FALHOU: $saida"; exit 1; }
  "$(dirname "$0")/window_opens.sh" "$tmp/instalado/bin/quorlane-tools" ||
    { echo "FALHOU ($parte): a janela não abriu"; exit 1; }
done
echo "ok"
