#!/usr/bin/env bash
# Two quorlane-cli processes storing into one patient at once: every store
# that answered success is in the history, the history parses, and the
# measures index holds the same records.
set -u
. "$(dirname "$0")/common.sh"
"$cli" --data-dir "$dados" call salvar_preferencias \
  "{\"preferencias\":{\"patientsFolder\":\"$raiz/Pacientes\"}}" >/dev/null || exit 1

escritor() {  # prefix
  for n in $(seq 1 40); do
    registro="{\"id\":\"$1-$n\",\"kind\":\"tape\",\"measuredAt\":\"2025-03-01T08:00:00\",\"metrics\":[{\"key\":\"cintura\",\"label\":\"Cintura\",\"value\":$n,\"unit\":\"cm\"}]}"
    if "$cli" --data-dir "$dados" guardar-registro "Maria Silva" "$registro" >/dev/null 2>>"$raiz/erros-$1"; then
      echo "$1-$n" >> "$raiz/aceitos"
    fi
  done
}
escritor a & escritor b & wait

historico="$raiz/Pacientes/Maria Silva/historico-quorlane.json"
guardados=$(grep -o '"id": "[ab]-[0-9]*"' "$historico" | cut -d'"' -f4 | sort)
aceitos=$(sort "$raiz/aceitos")
indice=$(sqlite3 "$dados/medidas.sqlite3" "SELECT registro FROM exames ORDER BY registro" | sort)
falhou=0
[ "$(echo "$aceitos" | wc -l)" = 80 ] || { echo "FALHOU: só $(echo "$aceitos" | wc -l) de 80 gravações aceitas"; cat "$raiz"/erros-*; falhou=1; }
[ "$guardados" = "$aceitos" ] || { echo "FALHOU: o histórico não tem o que foi aceito"; falhou=1; }
[ "$indice" = "$guardados" ] || { echo "FALHOU: o índice não bate com o histórico"; falhou=1; }
"$cli" --data-dir "$dados" call ler_historico '{"nome":"Maria Silva"}' >/dev/null || { echo "FALHOU: histórico ilegível"; falhou=1; }
exit $falhou
