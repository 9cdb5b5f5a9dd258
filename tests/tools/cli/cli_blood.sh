#!/usr/bin/env bash
# quorlane-cli and the blood records: two reports of one day, a result typed
# another way joining its series, the spreadsheet file byte for byte, the due
# notice with a fixed clock and the iron stores.
set -u
. "$(dirname "$0")/common.sh"
export QUORLANE_AGORA=2025-09-11T10:00:00
pacientes="$raiz/Pacientes"

chaves() {  # the metrics' keys and values of a record
  sed 's/.*"metrics":\[\(.*\)\],"details".*/\1/' | grep -o '"key":"[^"]*"\|"value":[^,}]*' | paste -sd' '
}
chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$pacientes\"}}" >/dev/null

# --- Two reports collected on one day ----------------------------------------------
chama guardar_sangue '{"nome":"Ana","data":"2024-01-10T08:00:00","resultados":[["hemoglobina","Hemoglobina",11.95,"g/dL","12 a 15"],{"key":"","label":"Zinco sérico","value":90,"unit":"µg/dL","reference":"70 a 120"}]}' >/dev/null
chama guardar_sangue '{"nome":"Ana","data":"2024-01-10T08:00:00","resultados":[["ferritina","Ferritina",40,"ng/mL",null]]}' >/dev/null
confere "mesmo dia: os dois laudos ficam" \
  '"key":"sangue_hemoglobina" "value":11.95 "key":"sangue_zinco_serico" "value":90.0 "key":"sangue_ferritina" "value":40.0' \
  "$(chama ultimo_exame_de_sangue '{"nome":"Ana"}' | chaves)"

# --- A result outside the catalogue typed another way -----------------------------
chama guardar_sangue '{"nome":"Ana","data":"2024-03-02T08:00:00","resultados":[["hemoglobina","Hemoglobina",12.25,"g/dL","12,0 a 16,0"],["","Zinco (soro)",95,"µg/dL","70-120"],["","=HYPERLINK(\"http://x\";\"ver\")",3,"",null]]}' >/dev/null
confere "Zinco (soro) entra na série do Zinco sérico" \
  '"key":"sangue_hemoglobina" "value":12.25 "key":"sangue_zinco_serico" "value":95.0 "key":"sangue_=hyperlink(_http_x_;_ver_)" "value":3.0' \
  "$(chama ultimo_exame_de_sangue '{"nome":"Ana"}' | chaves)"

# --- The spreadsheet --------------------------------------------------------------------
caminho="$(chama salvar_planilha_de_sangue '{"nome":"Ana"}')"
confere "resposta: o caminho" "\"$pacientes/Ana/Exames de sangue.csv\"" "$caminho"
esperado="$raiz/esperado.csv"
{ printf '\xef\xbb\xbf'; printf '%s\n' \
  'Exame;Unidade;10/01/2024;02/03/2024;Referência do laboratório' \
  'Hemoglobina;g/dL;11,95;12,25;12,0 a 16,0' \
  'Zinco sérico;µg/dL;90;95;70-120' \
  'Ferritina;ng/mL;40;;' \
  '"'"'"'=HYPERLINK(""http://x"";""ver"")";;;3;'; } > "$esperado"
if ! cmp -s "$esperado" "$pacientes/Ana/Exames de sangue.csv"; then
  echo "FALHOU: planilha byte a byte"; diff <(od -c "$esperado") <(od -c "$pacientes/Ana/Exames de sangue.csv"); falhou=1
fi
confere "sem arquivo temporário" "Exames de sangue.csv historico-quorlane.json" "$(ls "$pacientes/Ana" | paste -sd' ')"

chama salvar_planilha_de_sangue '{"nome":"Carla"}' >/dev/null
confere "sem exame: recusa, nada gravado" "não há exame de sangue guardado para este paciente|" \
  "$(cat "$erro")|$(ls -d "$pacientes/Carla" 2>/dev/null)"

# --- Due notice (today 11/09/2025) ------------------------------------------------------
chama guardar_sangue '{"nome":"Bia","data":"2025-03-10T08:00:00","resultados":[]}' >/dev/null
confere "vencido desde o dia seguinte ao vencimento" \
  '{"collectedOn":"2025-03-10","dueOn":"2025-09-10","monthsSince":6,"intervalMonths":6,"note":"Exame de sangue vencido: última coleta em 10/03/2025, há 6 meses; o combinado é reavaliar a cada 6 meses."}' \
  "$(chama sangue_vencido '{"nome":"Bia"}')"
chama definir_retorno '{"nome":"Bia","meses":0}' >/dev/null
confere "retorno 0: nada vence" "null" "$(chama sangue_vencido '{"nome":"Bia"}')"
chama guardar_sangue '{"nome":"Duda","data":"2025-03-11T08:00:00","resultados":[]}' >/dev/null
confere "no dia do vencimento ainda não" "null" "$(chama sangue_vencido '{"nome":"Duda"}')"
# 31 August plus 6 months is due on 28 February; overdue from 1 March.
chama guardar_sangue '{"nome":"Eva","data":"2025-08-31T08:00:00","resultados":[]}' >/dev/null
confere "31/08 + 6 meses: ainda não em 28/02" "null" \
  "$(QUORLANE_AGORA=2026-02-28T10:00:00 chama sangue_vencido '{"nome":"Eva"}')"
confere "31/08 + 6 meses: vencido em 01/03" '"dueOn":"2026-02-28","monthsSince":6' \
  "$(QUORLANE_AGORA=2026-03-01T10:00:00 chama sangue_vencido '{"nome":"Eva"}' | grep -o '"dueOn":"[^"]*","monthsSince":[0-9]*')"
chama definir_retorno '{"nome":"Eva","meses":1}' >/dev/null
confere "31/08 + 1 mês vence em 30/09" \
  '{"collectedOn":"2025-08-31","dueOn":"2025-09-30","monthsSince":1,"intervalMonths":1,"note":"Exame de sangue vencido: última coleta em 31/08/2025, há 1 mês; o combinado é reavaliar a cada 1 mês."}' \
  "$(QUORLANE_AGORA=2025-10-01T10:00:00 chama sangue_vencido '{"nome":"Eva"}')"

# --- Iron stores -------------------------------------------------------------------------
for caso in \
  '{"ferritina":0,"sexo":"female"}|null' \
  '{"ferritina":14.9,"hemoglobina":11.9,"sexo":"female"}|{"ferritinNgMl":14.9,"stores":"deficiency","hemoglobinGdl":11.9,"anemia":true}' \
  '{"ferritina":15,"hemoglobina":12,"sexo":"female"}|{"ferritinNgMl":15.0,"stores":"low","hemoglobinGdl":12.0,"anemia":false}' \
  '{"ferritina":49.9,"hemoglobina":12.9,"sexo":"male"}|{"ferritinNgMl":49.9,"stores":"low","hemoglobinGdl":12.9,"anemia":true}' \
  '{"ferritina":50,"hemoglobina":13,"sexo":"male"}|{"ferritinNgMl":50.0,"stores":"adequate","hemoglobinGdl":13.0,"anemia":false}'; do
  confere "ler_reserva_de_ferro ${caso%%|*}" "${caso#*|}" "$(chama ler_reserva_de_ferro "${caso%%|*}")"
done
exit $falhou
