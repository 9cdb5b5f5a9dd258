#!/usr/bin/env bash
# quorlane-cli: the patients folder mounted a second time (same device and
# inode, no link on the path) is refused as an export destination like the
# patients folder itself, and so is a second mount of one patient's folder. The mount lives in a namespace of its own; where
# the system allows none, the test is skipped (77).
set -u
. "$(dirname "$0")/common.sh"
export QUORLANE_AGORA=2025-03-07T10:00:00
p="$raiz/Pacientes"
segunda="$raiz/Segunda"
mkdir -p "$p" "$segunda"
chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$p\"}}" >/dev/null
chama guardar_fita '{"nome":"Ana","medidas":{"waistCm":80},"sexo":"female","data":"2025-03-01T09:00:00"}' >/dev/null
chama guardar_fita '{"nome":"Bia","medidas":{"waistCm":97},"sexo":"female","data":"2025-03-02T09:00:00"}' >/dev/null
chama reconstruir_banco '{}' >/dev/null

montar=(unshare -m --propagation private)
"${montar[@]}" true 2>/dev/null || montar=(unshare -rm --propagation private)
"${montar[@]}" true 2>/dev/null || { echo "sem permissão para montar uma segunda vez a pasta"; exit 77; }

export cli dados segunda
resposta="$("${montar[@]}" bash -c '
  mount --bind "$1" "$segunda" || exit 77
  for destino in "$segunda" "$segunda/Ana"; do
    "$cli" --data-dir "$dados" call exportar_paciente "{\"nome\":\"Ana\",\"destino\":\"$destino\"}" 2>&1 >/dev/null
    "$cli" --data-dir "$dados" call exportar_medidas "{\"destino\":\"$destino\"}" 2>&1 >/dev/null
  done
' _ "$p")"
[ $? -eq 77 ] && { echo "sem permissão para montar uma segunda vez a pasta"; exit 77; }
t="escolha uma pasta fora da pasta de pacientes para a cópia"
confere "as quatro cópias recusadas" "$t
$t
$t
$t" "$resposta"
confere "nada novo na pasta de pacientes" "Ana
Bia" "$(ls "$p")"
confere "nada novo na pasta da Ana" "historico-quorlane.json" "$(ls "$p/Ana")"

# Bia's folder mounted a second time: ".." from the mount leads away from
# the patients folder, yet it is a folder inside it.
bia_antes="$(ls -A "$p/Bia"; cat "$p/Bia/historico-quorlane.json")"
resposta="$("${montar[@]}" bash -c '
  mount --bind "$1/Bia" "$segunda" || exit 77
  for destino in "$segunda" "$segunda/nova"; do
    "$cli" --data-dir "$dados" call exportar_paciente "{\"nome\":\"Ana\",\"destino\":\"$destino\"}" 2>&1 >/dev/null
    "$cli" --data-dir "$dados" call exportar_medidas "{\"destino\":\"$destino\"}" 2>&1 >/dev/null
  done
' _ "$p")"
[ $? -eq 77 ] && { echo "sem permissão para montar uma segunda vez a pasta"; exit 77; }
confere "as cópias para a pasta da Bia montada de novo recusadas" "$t
$t
$t
$t" "$resposta"
confere "nada novo na pasta da Bia" "$bia_antes" "$(ls -A "$p/Bia"; cat "$p/Bia/historico-quorlane.json")"
confere "nada ficou onde a pasta foi montada" "" "$(ls -A "$segunda")"
exit $falhou
