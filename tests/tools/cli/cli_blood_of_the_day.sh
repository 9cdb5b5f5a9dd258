#!/usr/bin/env bash
# quorlane-cli: a day's blood results each beside its own reference. Two
# collections in one minute (fasting at 07:00:00, after a load at 07:00:59)
# and one collection with two glucose results (a tolerance curve), stored with
# guardar_sangue and read back from salvar_laudo_pdf with pdftotext; the same
# results in sangue_do_laudo, the chart-note summary, the blood spreadsheet and
# the export's summaries. The summary gives each analyte's newest result; a
# glucose curve on two days sets each result beside its like in the report.
set -u
. "$(dirname "$0")/common.sh"
export QUORLANE_AGORA=2025-03-20T10:00:00
pacientes="$raiz/Pacientes"
chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$pacientes\"}}" >/dev/null

jejum='{"key":"glicose","label":"Glicose","value":92,"unit":"mg/dL","reference":"70 a 99 mg/dL"}'
sobrecarga='{"key":"glicose","label":"Glicose","value":150,"unit":"mg/dL","reference":"até 140 mg/dL (após sobrecarga)"}'
ferritina='{"key":"ferritina","label":"Ferritina","value":80,"unit":"ng/mL","reference":"15 a 150 ng/mL"}'
# The blood table's lines, blanks collapsed.
tabela() {
  sed -n '/^ *Exames de sangue (/,/^ *Origem dos dados/p' | grep -E '^ *(Glicose|Ferritina)' | sed -E 's/^ +//; s/ {2,}/ /g; s/ +$//' | paste -sd'|'
}
medidas() {
  sed -n '/^ *Medidas *$/,/^ *\(Evolução\|Exames de sangue (\)/p' | grep -E '^ *(Glicose|Ferritina)' | sed -E 's/^ +//; s/ {2,}/ /g; s/ +$//' | paste -sd'|'
}
rotulos() { grep -o '"label":"[^"]*"' | sed 's/"label"://' | paste -sd' '; }

# --- 2a: two collections in the same minute -----------------------------------------
chama guardar_sangue "{\"nome\":\"Ana\",\"data\":\"2025-03-14T07:00:00\",\"resultados\":[$jejum]}" >/dev/null
chama guardar_sangue "{\"nome\":\"Ana\",\"data\":\"2025-03-14T07:00:59\",\"resultados\":[$sobrecarga,$ferritina]}" >/dev/null
laudo="$(chama salvar_laudo_pdf '{"nome":"Ana","data":"2025-03-14"}' | tr -d '"')"
texto="$(pdftotext -layout "$laudo" -)"
confere "2a: cada glicose com a sua referência, as duas linhas distintas" \
  "Glicose (07:00:00) 92 mg/dL 70 a 99 mg/dL|Glicose (07:00:59) 150 mg/dL até 140 mg/dL (após sobrecarga)|Ferritina 80 ng/mL 15 a 150 ng/mL" \
  "$(tabela <<<"$texto")"
confere "2a: as medidas listam cada resultado" \
  "Ferritina 80 ng/mL|Glicose (07:00:00) 92 mg/dL|Glicose (07:00:59) 150 mg/dL" "$(medidas <<<"$texto")"
confere "2a: nenhuma referência na avaliação clínica" "0" "$(grep -c 'referência)\|Avaliação clínica' <<<"$texto")"
confere "2a: sangue_do_laudo" \
  '"Glicose (07:00:00)" "Glicose (07:00:59)" "Ferritina" "Glicose (07:00:00) (referência)" "Glicose (07:00:59) (referência)" "Ferritina (referência)"' \
  "$(chama sangue_do_laudo '{"nome":"Ana","data":"2025-03-14"}' | rotulos)"
confere "2a: o resumo conta as duas coletas" \
  "Exames de sangue de 14/03/2025: ferritina 80 ng/mL; e mais 2 resultados." \
  "$(chama resumo_da_consulta '{"nome":"Ana","data":"2025-03-14"}' | sed 's/\\n/\n/g; s/"//g' | grep '^Exames de sangue')"

# --- 2b: one collection, two glucose results ------------------------------------------
chama guardar_sangue "{\"nome\":\"Bia\",\"data\":\"2025-03-14T07:00:00\",\"resultados\":[$jejum,$sobrecarga]}" >/dev/null
laudo="$(chama salvar_laudo_pdf '{"nome":"Bia"}' | tr -d '"')"
texto="$(pdftotext -layout "$laudo" -)"
confere "2b: cada glicose com a sua referência, as duas linhas distintas" \
  "Glicose (1ª dosagem) 92 mg/dL 70 a 99 mg/dL|Glicose (2ª dosagem) 150 mg/dL até 140 mg/dL (após sobrecarga)" \
  "$(tabela <<<"$texto")"
confere "2b: as medidas listam as duas" "Glicose (1ª dosagem) 92 mg/dL|Glicose (2ª dosagem) 150 mg/dL" \
  "$(medidas <<<"$texto")"
confere "2b: nenhuma referência na avaliação clínica" "0" "$(grep -c 'referência)\|Avaliação clínica' <<<"$texto")"
# A result without a reference keeps its place: the other's is not lent to it.
sem='{"key":"glicose","label":"Glicose","value":150,"unit":"mg/dL","reference":null}'
chama guardar_sangue "{\"nome\":\"Caio\",\"data\":\"2025-03-14T07:00:00\",\"resultados\":[$sem,$jejum]}" >/dev/null
confere "2b: só a segunda tem referência" \
  "Glicose (1ª dosagem) 150 mg/dL|Glicose (2ª dosagem) 92 mg/dL 70 a 99 mg/dL" \
  "$(pdftotext -layout "$(chama salvar_laudo_pdf '{"nome":"Caio"}' | tr -d '"')" - | tabela)"

# --- The blood spreadsheet and the export -------------------------------------------------
planilha="$(chama salvar_planilha_de_sangue '{"nome":"Bia"}' | tr -d '"')"
confere "planilha: cada resultado, cada um com a sua referência" \
  "Exame;Unidade;14/03/2025;Referência do laboratório|Glicose (1ª dosagem);mg/dL;92;70 a 99 mg/dL|Glicose (2ª dosagem);mg/dL;150;até 140 mg/dL (após sobrecarga)" \
  "$(sed '1s/^\xef\xbb\xbf//' "$planilha" | paste -sd'|')"
export_ana="$(chama exportar_paciente "{\"nome\":\"Ana\",\"destino\":\"$raiz/Exportacoes\"}" | grep -o '"path":"[^"]*"' | sed 's/"path":"//; s/"$//')"
confere "exportação: o resumo conta as duas coletas" \
  "Exames de sangue de 14/03/2025: ferritina 80 ng/mL; e mais 2 resultados." \
  "$(grep '^Exames de sangue' "$export_ana/resumos.txt")"
# --- The summary gives each analyte's newest result of the day ---------------------------------
hb() { echo "{\"key\":\"hemoglobina\",\"label\":\"Hemoglobina\",\"value\":$1,\"unit\":\"g/dL\",\"reference\":null}"; }
chama guardar_sangue "{\"nome\":\"Dan\",\"data\":\"2025-03-14T07:00:00\",\"resultados\":[$(hb 11)]}" >/dev/null
chama guardar_sangue "{\"nome\":\"Dan\",\"data\":\"2025-03-14T09:00:00\",\"resultados\":[$(hb 13.5)]}" >/dev/null
confere "resumo: a hemoglobina das 09:00, a das 07:00 entre as outras" \
  "Exames de sangue de 14/03/2025: hemoglobina (09:00) 13,5 g/dL; e mais 1 resultado." \
  "$(chama resumo_da_consulta '{"nome":"Dan","data":"2025-03-14"}' | sed 's/\\n/\n/g; s/"//g' | grep '^Exames de sangue')"

# --- A glucose curve on two days: each result beside its like ---------------------------------
glicose() { echo "{\"key\":\"glicose\",\"label\":\"Glicose\",\"value\":$1,\"unit\":\"mg/dL\",\"reference\":null}"; }
medidas_com_anterior() {
  sed -n '/^ *Medidas *$/,/^ *\(Evolução\|Exames de sangue (\)/p' | grep -E '^ *Glicose' | sed -E 's/^ +//; s/ {2,}/ /g; s/ +$//' | paste -sd'|'
}
# Two collections a day: fasting at 07:00, 120 min at 09:00.
for d in "2025-03-10 100 160" "2025-03-14 92 150"; do
  set -- $d
  chama guardar_sangue "{\"nome\":\"Eva\",\"data\":\"${1}T07:00:00\",\"resultados\":[$(glicose "$2")]}" >/dev/null
  chama guardar_sangue "{\"nome\":\"Eva\",\"data\":\"${1}T09:00:00\",\"resultados\":[$(glicose "$3")]}" >/dev/null
  chama guardar_sangue "{\"nome\":\"Flor\",\"data\":\"${1}T07:00:00\",\"resultados\":[$(glicose "$2"),$(glicose "$3")]}" >/dev/null
done
confere "curva em duas coletas: jejum com jejum, 120 min com 120 min" \
  "Glicose (07:00) 92 mg/dL 100 mg/dL -8 mg/dL (-8,0 %)|Glicose (09:00) 150 mg/dL 160 mg/dL -10 mg/dL (-6,2 %)" \
  "$(pdftotext -layout "$(chama salvar_laudo_pdf '{"nome":"Eva","data":"2025-03-14"}' | tr -d '"')" - | medidas_com_anterior)"
confere "curva numa coleta: cada dosagem com a sua" \
  "Glicose (1ª dosagem) 92 mg/dL 100 mg/dL -8 mg/dL (-8,0 %)|Glicose (2ª dosagem) 150 mg/dL 160 mg/dL -10 mg/dL (-6,2 %)" \
  "$(pdftotext -layout "$(chama salvar_laudo_pdf '{"nome":"Flor","data":"2025-03-14"}' | tr -d '"')" - | medidas_com_anterior)"
exit $falhou
