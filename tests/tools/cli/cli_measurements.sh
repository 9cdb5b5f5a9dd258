#!/usr/bin/env bash
# quorlane-cli and the measurement records: storing, editing, and a history
# that cannot be read left exactly as it was.
set -u
. "$(dirname "$0")/common.sh"
pacientes="$raiz/Pacientes"

chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$pacientes\"}}" >/dev/null

fita='{"nome":"Maria","medidas":{"waistCm":80,"hipsCm":100},"sexo":"female","data":"2025-05-10T14:30:00"}'
confere "guardar_fita" \
  '{"version":1,"reference":null,"followUpMonths":null,"plans":{},"contact":null,"records":[{"id":"fita-20250510T143000","kind":"tape","measuredAt":"2025-05-10T14:30:00","note":null,"source":null,"metrics":[{"key":"fita_cintura","label":"Cintura","value":80.0,"unit":"cm"},{"key":"fita_quadril","label":"Quadril","value":100.0,"unit":"cm"},{"key":"cintura_quadril","label":"Cintura / quadril","value":0.8,"unit":""}],"details":[]}]}' \
  "$(chama guardar_fita "$fita")"
chama anotar_registro '{"nome":"Maria","id":"fita-20250510T143000","nota":"após o almoço"}' >/dev/null
resposta="$(chama guardar_fita "${fita/14:30:00/14:30:00.250}")"
confere "mesmo segundo: uma medida, a nota fica" '1 "id":"fita-20250510T143000","kind":"tape","measuredAt":"2025-05-10T14:30:00.250","note":"após o almoço"' \
  "$(grep -o '"id":"fita-' <<<"$resposta" | wc -l) $(grep -o '"id":"fita-[^}]*"note":"[^"]*"' <<<"$resposta")"
chama guardar_fita '{"nome":"Maria","medidas":{},"sexo":"female","data":"2025-05-10"}' >/dev/null
confere "data sem hora" 'invalid args `data` for command `guardar_fita`: premature end of input' "$(cat "$erro")"

mkdir -p "$pacientes/Bia"
printf '{"version":1,"records":[' > "$pacientes/Bia/historico-quorlane.json"
antes="$(sha256sum < "$pacientes/Bia/historico-quorlane.json")"
for chamada in \
  'guardar_fita {"nome":"Bia","medidas":{},"sexo":"female","data":"2025-05-10T14:30:00"}' \
  'anotar_registro {"nome":"Bia","id":"x"}' \
  'remover_registro {"nome":"Bia","id":"x"}' \
  'definir_conduta {"nome":"Bia","data":"2025-05-10","texto":"meia"}' \
  'definir_retorno {"nome":"Bia","meses":6}' \
  'marcar_referencia {"nome":"Bia"}'; do
  chama ${chamada%% *} "${chamada#* }" >/dev/null
  confere "${chamada%% *}: histórico ilegível" \
    "$pacientes/Bia/historico-quorlane.json está ilegível: EOF while parsing a list at line 1 column 24" "$(cat "$erro")"
  confere "${chamada%% *}: o arquivo fica igual" "$antes" "$(sha256sum < "$pacientes/Bia/historico-quorlane.json")"
done
confere "nenhum arquivo novo" "historico-quorlane.json" "$(ls -A "$pacientes/Bia")"

chama anotar_registro '{"nome":"Nova","id":"x"}' >/dev/null
confere "recusa sem pasta nova" "registro não encontrado|" "$(cat "$erro")|$(ls -d "$pacientes/Nova" 2>/dev/null)"
exit $falhou
