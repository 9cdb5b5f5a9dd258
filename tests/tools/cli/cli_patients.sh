#!/usr/bin/env bash
# quorlane-cli and the patient folder and history commands.
set -u
. "$(dirname "$0")/common.sh"

chama criar_pasta_do_paciente '{"nome":"Ana"}' >/dev/null
confere "sem pasta de pacientes" "informe a pasta de pacientes e o nome" "$(cat "$erro")"

chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$raiz/Pacientes\"}}" >/dev/null
confere "criar_pasta_do_paciente" "{\"path\":\"$raiz/Pacientes/Conceicao da Silva\",\"exists\":true,\"folderName\":\"Conceicao da Silva\"}" \
  "$(chama criar_pasta_do_paciente '{"nome":"  Conceição  da Silva"}')"
confere "pasta criada" "Conceicao da Silva" "$(ls "$raiz/Pacientes")"
confere "pasta_do_paciente, outra grafia" "{\"path\":\"$raiz/Pacientes/Conceicao da Silva\",\"exists\":true,\"folderName\":\"Conceicao da Silva\"}" \
  "$(chama pasta_do_paciente '{"nome":"CONCEICAO DA SILVA"}')"
confere "pasta_do_paciente, nome vazio" "null" "$(chama pasta_do_paciente '{"nome":"???"}')"

chama ler_historico '{}' >/dev/null
confere "ler_historico sem nome" 'invalid args `nome` for command `ler_historico`: command ler_historico missing required key nome' "$(cat "$erro")"
confere "ler_historico vazio" '{"version":1,"reference":null,"followUpMonths":null,"plans":{},"contact":null,"records":[]}' \
  "$(chama ler_historico '{"nome":"Conceição da Silva"}')"
confere "erro_do_banco" "null" "$(chama erro_do_banco '{}')"

registro='{"id":"fita-20250302T090500","kind":"tape","measuredAt":"2025-03-02T09:05:00","metrics":[{"key":"cintura","label":"Cintura","value":80.5,"unit":"cm"}]}'
"$cli" --data-dir "$dados" guardar-registro "conceição DA silva" "$registro" >/dev/null 2>"$erro"
confere "guardar-registro: sem erro do banco" "" "$(cat "$erro")"
confere "historico na pasta existente" 1 "$(grep -c '"id": "fita-20250302T090500"' "$raiz/Pacientes/Conceicao da Silva/historico-quorlane.json")"
if command -v sqlite3 >/dev/null; then
  confere "exames no índice" "1|1|fita-20250302T090500|Fita métrica|2025-03-02 09:05:00||" \
    "$(sqlite3 "$dados/medidas.sqlite3" "select * from exames")"
  confere "paciente pelo nome da pasta" "Conceicao da Silva" "$(sqlite3 "$dados/medidas.sqlite3" "select nome from pacientes")"
fi
confere "ler_historico depois de guardar" 1 "$(chama ler_historico '{"nome":"Conceicao da Silva"}' | grep -c '"value":80.5')"
exit $falhou
