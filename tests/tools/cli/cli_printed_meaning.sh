#!/usr/bin/env bash
# quorlane-cli and what the documents print, read back with the poppler tools:
# clinical text (Greek letters, powers, subscripts, negated relations, ×, ±,
# µ, °, fractions, mixed numbers) prints with its meaning in the report, the
# handout and the clinical form; a Greek name reads as words; a section that would draw nothing has no title; what has no
# plain form leaves no glued or empty piece; values near the largest number
# print no "inf" or "nan", and a number is never split.
set -u
. "$(dirname "$0")/common.sh"
export QUORLANE_AGORA=2025-03-06T10:00:00
pacientes="$raiz/Pacientes"
ana="$pacientes/Ana"
mkdir -p "$ana"
chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$pacientes\",\"photoInReport\":true}}" >/dev/null
cat >"$ana/historico-quorlane.json" <<'JSON'
{"version":1,"records":[
{"id":"fita-20250305T100000","kind":"tape","measuredAt":"2025-03-05T10:00:00","note":null,"source":null,
 "metrics":[{"key":"cintura","label":"Cintura","value":92,"unit":"cm"}],"details":[]}]}
JSON

# The line after a title, blanks trimmed.
depois_de() { grep -A1 -x " *$1 *" | tail -1 | sed -E 's/^ +//; s/ +$//'; }
conduta() {  # texto → the plan as the report prints it | as the handout prints it
  chama definir_conduta "{\"nome\":\"Ana\",\"data\":\"2025-03-05\",\"texto\":\"$1\"}" >/dev/null
  local laudo folha
  laudo="$(chama salvar_laudo_pdf '{"nome":"Ana"}' | tr -d '"')"
  folha="$(chama salvar_orientacoes_pdf '{"nome":"Ana"}' | tr -d '"')"
  echo "$(pdftotext -layout "$laudo" - | depois_de Conduta)|$(pdftotext -layout "$folha" - | depois_de 'O que combinamos hoje')"
}
comorbidade() {  # texto → the form's "Comorbidades" row, less its label
  chama salvar_ficha_pdf "{\"nome\":\"Ana\",\"data\":\"2025-03-05\",\"ficha\":{\"comorbidities\":[\"$1\"]}}" >/dev/null
  pdftotext -layout "$ana/Ficha clinica 2025-03-05.pdf" - | grep '^ *Comorbidades' | sed -E 's/^ *Comorbidades +//; s/ +$//'
}

# --- Item 1: each clinical string with its meaning --------------------------------------
while IFS='|' read -r digitado impresso; do
  [ -z "$digitado" ] && continue
  confere "laudo e orientações: $digitado" "$impresso|$impresso" "$(conduta "$digitado")"
  confere "ficha: $digitado" "$impresso" "$(comorbidade "$digitado")"
done <<'CASOS'
PA ≠ 140/90; glicemia ≯ 180|PA diferente de 140/90; glicemia não maior que 180
glicemia ≮ 70; PA ≱ 5|glicemia não menor que 70; PA não maior ou igual a 5
PA ≰ 2|PA não menor ou igual a 2
leucócitos 7,2 × 10⁹/L; 10¹⁵; 10⁻⁶ mol/L|leucócitos 7,2 × 10^9/L; 10^15; 10^-6 mol/L
β-HCG, γ-GT, α1-antitripsina, Δ peso|beta-HCG, gama-GT, alfa1-antitripsina, Delta peso
SpO₂ 98%, HbA₁c 5,4%, Ca²⁺, Na⁺, m², cm³|SpO2 98%, HbA1c 5,4%, Ca^2+, Na+, m², cm³
± 2 µg/L (μg/L); 37,5 °C; ½, ¾, ⅓ e ⅛|± 2 µg/L (µg/L); 37,5 °C; ½, ¾, 1/3 e 1/8
PA ≥ 130 ou ≤ 85; −2 kg → reavaliar|PA >= 130 ou <= 85; -2 kg -> reavaliar
CASOS

# --- Item 4: what has no plain form leaves no piece behind ------------------------------------
confere "sinais que sobram" \
  "relata, depois, dor — melhor; • meia \"bem\"|relata, depois, dor — melhor; • meia \"bem\"" \
  "$(conduta 'relata (😀), depois “😀”, dor — 😀 — melhor; • 😀 • meia \"bem\" \"😀\"')"
confere "parênteses com espaços em volta do que sai" "dor forte, depois|dor forte, depois" \
  "$(conduta 'dor ( 😀 ) forte, depois “ 🎉 ”')"

# --- A mixed-number dose and a Greek name on the handout ------------------------------------------
# "1⅓" is one and a third on paper, never eleven thirds; a Greek name reads as
# words, a Greek letter of a laboratory name by its name.
nikos="Νίκος Παπαδόπουλος"
mkdir -p "$pacientes/Νικος Παπαδοπουλος"  # the folder the name leads to: accents left out
cp "$ana/historico-quorlane.json" "$pacientes/Νικος Παπαδοπουλος/"
chama definir_conduta "{\"nome\":\"$nikos\",\"data\":\"2025-03-05\",\"texto\":\"Tomar 1⅓ comprimido de manhã e 2⅛ à noite; β-HCG negativo.\"}" >/dev/null
folha="$(chama salvar_orientacoes_pdf "{\"nome\":\"$nikos\"}" | tr -d '"')"
texto="$(pdftotext -layout "$folha" -)"
confere "orientações: o nome grego em letras latinas" "Níkos Papadópoulos · 05/03/2025" \
  "$(grep -E '^ *Níkos' <<<"$texto" | sed -E 's/^ +//; s/ +$//')"
confere "orientações: a dose de um e um terço" \
  "Tomar 1 1/3 comprimido de manhã e 2 1/8 à noite; beta-HCG negativo." \
  "$(depois_de 'O que combinamos hoje' <<<"$texto")"
confere "nenhuma letra grega soletrada" "0" "$(grep -ciE 'iota|kappa|ômicron|sigma' <<<"$texto")"
laudo="$(chama salvar_laudo_pdf "{\"nome\":\"$nikos\"}" | tr -d '"')"
confere "laudo: o nome grego e a dose" "Níkos Papadópoulos · 05/03/2025|Tomar 1 1/3 comprimido de manhã e 2 1/8 à noite; beta-HCG negativo." \
  "$(pdftotext -layout "$laudo" - | grep -E '^ *Níkos' | sed -E 's/^ +//; s/ +$//')|$(pdftotext -layout "$laudo" - | depois_de Conduta)"

# A name only of characters the fonts lack names no one on paper.
sem_forma="😀 🎉"
mkdir -p "$pacientes/$sem_forma"
cp "$pacientes/Νικος Παπαδοπουλος/historico-quorlane.json" "$pacientes/$sem_forma/"
folha="$(chama salvar_orientacoes_pdf "{\"nome\":\"$sem_forma\"}" | tr -d '"')"
confere "nome sem forma no papel" "Paciente não informado · 05/03/2025" \
  "$(pdftotext -layout "$folha" - | grep -E '^ *Paciente não informado' | sed -E 's/^ +//; s/ +$//')"

# --- Item 3: a section that draws nothing has no title ----------------------------------------
printf '\xFF\xD8 quebrada' >"$ana/2025-03-05 frente.jpg"
chama definir_conduta '{"nome":"Ana","data":"2025-03-05","texto":"😀 🎉 👍"}' >/dev/null
laudo="$(chama salvar_laudo_pdf '{"nome":"Ana"}' | tr -d '"')"
texto="$(pdftotext -layout "$laudo" -)"
confere "conduta só de emoji e foto ilegível: sem títulos" "0|1" \
  "$(grep -cE '^ *(Conduta|Foto da consulta) *$' <<<"$texto")|$(grep -c 'Origem dos dados' <<<"$texto")"
chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$pacientes\",\"followUpMonths\":0}}" >/dev/null
chama salvar_orientacoes_pdf '{"nome":"Ana"}' >/dev/null
confere "orientações sem conduta que se imprima e sem retorno" \
  "escreva a conduta ou combine o retorno antes de imprimir a folha" "$(cat "$erro")"
chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$pacientes\"}}" >/dev/null
rm "$ana/2025-03-05 frente.jpg"

# --- Item 6: values near the largest number, and sixteen digits -------------------------------
maior=1.7976931348623157e308
cat >"$ana/historico-quorlane.json" <<JSON
{"version":1,"records":[
{"id":"exame-20250301T090000","kind":"bioimpedance","measuredAt":"2025-03-01T09:00:00","note":null,"source":null,
 "metrics":[{"key":"peso","label":"Peso","value":1234567890123456.0,"unit":"kg"},
            {"key":"contagem","label":"Contagem","value":-$maior,"unit":"kg"}],"details":[]},
{"id":"exame-20250305T090000","kind":"bioimpedance","measuredAt":"2025-03-05T09:00:00","note":null,"source":null,
 "metrics":[{"key":"peso","label":"Peso","value":1234567890123457.0,"unit":"kg"},
            {"key":"contagem","label":"Contagem","value":$maior,"unit":"kg"}],"details":[]}],
 "plans":{"2025-03-05":"Manter."}}
JSON
laudo="$(chama salvar_laudo_pdf '{"nome":"Ana"}' | tr -d '"')"
texto="$(pdftotext -layout "$laudo" -)"
linha() { grep -E -A1 "^ *$1 " <<<"$texto" | head -2 | sed -E 's/^ +//; s/ +/ /g; s/ +$//' | paste -sd'|'; }
confere "dezesseis algarismos inteiros (a unidade na linha de baixo); o anterior em potência de dez" \
  "Peso 1234567890123457,0 1,23E+15 kg +1,0 kg (0,0 %)|kg" "$(linha Peso)"
confere "perto do maior número: sem inf nem nan" "Contagem 1,80E+308 kg -1,80E+308 kg" \
  "$(linha Contagem | cut -d'|' -f1)"
confere "nenhum inf ou nan no texto" "0" "$(grep -ciE '\b(inf|nan)\b' <<<"$texto")"
qpdf --qdf --object-streams=disable "$laudo" "$raiz/aberto.pdf"
confere "nenhum nan ou inf nos operadores da página" "0" "$(grep -acE '(^| )-?(nan|inf)( |$)' "$raiz/aberto.pdf")"
confere "qpdf --check" "0" "$(qpdf --check "$laudo" >/dev/null 2>&1; echo $?)"
fora="$(pdftotext -bbox "$laudo" - | grep -o 'xMax="[0-9.]*"' | sed 's/[^0-9.]//g' | awk '$1 > 205 * 72 / 25.4' | wc -l)"
confere "todas as palavras dentro da margem direita" "0" "$fora"
folha="$(chama salvar_orientacoes_pdf '{"nome":"Ana"}' | tr -d '"')"
confere "orientações: o peso cabe na linha" "Peso 1234567890123457,0 kg" \
  "$(pdftotext -layout "$folha" - | grep -E '^ *Peso ' | sed -E 's/^ +//; s/ {2,}/ /g; s/ +$//')"
sed -i "s/1234567890123457.0/$maior/" "$ana/historico-quorlane.json"
folha="$(chama salvar_orientacoes_pdf '{"nome":"Ana"}' | tr -d '"')"
confere "orientações: o maior número em potência de dez, na linha" "Peso 1,80E+308 kg" \
  "$(pdftotext -layout "$folha" - | grep -E '^ *Peso ' | sed -E 's/^ +//; s/ {2,}/ /g; s/ +$//')"
exit $falhou
