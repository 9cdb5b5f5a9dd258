#!/usr/bin/env bash
# quorlane-cli: the export's clean-up of what earlier exports left behind
# never reaches another folder mounted in the destination. Bia's folder
# mounted a second time at the name of one of Ana's leftovers, below one of
# Ana's leftovers, and below another patient's leftover: Ana's export
# answers and Bia's folder is untouched, byte for byte. The mounts live in a
# namespace of their own; where the system allows none, the test is skipped
# (77).
set -u
. "$(dirname "$0")/common.sh"
export QUORLANE_AGORA=2025-03-07T10:00:00
p="$raiz/Pacientes"
destino="$raiz/Exportacoes"
mkdir -p "$p" "$destino"
chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$p\"}}" >/dev/null
chama guardar_fita '{"nome":"Ana","medidas":{"waistCm":80},"sexo":"female","data":"2025-03-01T09:00:00"}' >/dev/null
chama guardar_fita '{"nome":"Bia","medidas":{"waistCm":97},"sexo":"female","data":"2025-03-02T09:00:00"}' >/dev/null
echo "laudo da Bia" >"$p/Bia/laudo.pdf"
mkdir -p "$p/Bia/transcricoes"; echo "fala da Bia" >"$p/Bia/transcricoes/t.txt"

montar=(unshare -m --propagation private)
"${montar[@]}" true 2>/dev/null || montar=(unshare -rm --propagation private)
"${montar[@]}" true 2>/dev/null || { echo "sem permissão para montar uma segunda vez a pasta"; exit 77; }

retrato() { (cd "$1" && find . -printf '%p %y\n' | sort && find . -type f -exec cat {} + | sort); }
bia_antes="$(retrato "$p/Bia")"

no_nome=".Ana 2025-03-05.0123456789abcdef"
abaixo_da_ana=".Ana 2025-03-04.00000000000000ff"
abaixo_da_carla=".Carla 2025-03-01.0000000000000001"
comum=".Ana 2025-03-03.0000000000000002"
mkdir -p "$destino/$no_nome" "$destino/$abaixo_da_ana/sub" "$destino/$abaixo_da_carla/sub" "$destino/$comum"
echo "da Ana" >"$destino/$abaixo_da_ana/historico.csv"
echo "da Carla" >"$destino/$abaixo_da_carla/historico.csv"
echo "da Ana" >"$destino/$comum/historico.csv"

export cli dados destino no_nome abaixo_da_ana abaixo_da_carla
resposta="$("${montar[@]}" bash -c '
  for onde in "$destino/$no_nome" "$destino/$abaixo_da_ana/sub" "$destino/$abaixo_da_carla/sub"; do
    mount --bind "$1" "$onde" || exit 77
  done
  "$cli" --data-dir "$dados" call exportar_paciente "{\"nome\":\"Ana\",\"destino\":\"$destino\"}" 2>&1
  # What the mounts show while they are there: still all of Bia.
  ls -A "$destino/$no_nome"
' _ "$p/Bia")"
[ $? -eq 77 ] && { echo "sem permissão para montar uma segunda vez a pasta"; exit 77; }
confere "a exportação da Ana e, pela montagem, a pasta da Bia inteira" \
  "{\"path\":\"$destino/Ana 2025-03-07\",\"files\":3,\"copied\":1,\"warning\":null}
historico-quorlane.json
laudo.pdf
transcricoes" "$resposta"
confere "a pasta da Bia como estava" "$bia_antes" "$(retrato "$p/Bia")"
# Ana's plain leftover went; the ones with a mount at or below them stayed
# (empty now that the mounts are gone), and so did Carla's.
confere "só a sobra comum da Ana saiu" "$abaixo_da_ana
$no_nome
$abaixo_da_carla
Ana 2025-03-07" "$(ls -A "$destino" | LC_ALL=C sort)"
confere "o que estava nas sobras com montagem ficou" "da Ana
da Carla" "$(cat "$destino/$abaixo_da_ana/historico.csv" "$destino/$abaixo_da_carla/historico.csv")"
exit $falhou
