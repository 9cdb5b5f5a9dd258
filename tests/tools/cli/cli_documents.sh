#!/usr/bin/env bash
# quorlane-cli and the printed documents read back with the poppler tools: a
# section title goes to the next page with its first line, a photo taller than
# a page fits with its title, zero has no sign, two blood collections of a day
# list each result once, the chart scale stays left of the plot, characters the
# fonts lack leave no blank, and a failed save names the patient and the file.
set -u
. "$(dirname "$0")/common.sh"
export QUORLANE_AGORA=2025-03-06T10:00:00
pacientes="$raiz/Pacientes"
ana="$pacientes/Ana"
mkdir -p "$ana"
chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$pacientes\",\"photoInReport\":true}}" >/dev/null

metrica() { printf '{"key":"%s","label":"%s","value":%s,"unit":"%s"}' "$@"; }
registro() {  # id kind measuredAt metrics details
  printf '{"id":"%s","kind":"%s","measuredAt":"%s","note":null,"source":null,"metrics":[%s],"details":[%s]}' "$@"
}
unidade="unidades arbitrárias por mililitro de plasma"
cat >"$ana/historico-quorlane.json" <<EOF
{"version":1,"records":[
$(registro fita-20250304T100000 tape 2025-03-04T10:00:00 \
  "$(metrica cintura Cintura 92.46 cm),$(metrica razao Razão 0.904 ''),$(metrica marcador 'Marcador inflamatório' 96543.2 "$unidade")" ''),
$(registro fita-20250305T100000 tape 2025-03-05T10:00:00 \
  "$(metrica cintura Cintura 92.46 cm),$(metrica razao Razão 0.9 ''),$(metrica marcador 'Marcador inflamatório' 113580.2 "$unidade")" ''),
$(registro sangue-20250305T070000 blood 2025-03-05T07:00:00 \
  "$(metrica sangue_glicose Glicose 90 mg/dL),$(metrica sangue_ferritina Ferritina 20 ng/mL)" \
  '{"label":"Glicose (referência)","value":"70 a 99 mg/dL"},{"label":"Ferritina (referência)","value":"15 a 150 ng/mL"}'),
$(registro sangue-20250305T090000 blood 2025-03-05T09:00:00 "$(metrica sangue_glicose Glicose 140 mg/dL)" \
  '{"label":"Glicose (referência)","value":"até 140 mg/dL"}'),
$(registro ficha-20250305T110000 clinical 2025-03-05T11:00:00 '' '{"label":"Tipo","value":"Tipo II"}')
],"plans":{"2025-03-05":"… ő ŝ 😀 🎉 fim. relata dor 7/10 😣; 🎉 👍; Ångström"}}
EOF

# The text of each page of a PDF, one file per page: $1.1.txt, $1.2.txt …
paginas() {
  local n; n="$(pdfinfo "$1" | sed -n 's/^Pages: *//p')"
  for p in $(seq 1 "$n"); do pdftotext -layout -f "$p" -l "$p" "$1" "$1.$p.txt"; done
  echo "$n"
}
# The words of a PDF with their boxes (points, from the top-left): "página x0 y0 x1 y1 palavra".
palavras() {
  pdftotext -bbox "$1" - | awk '/<page /{p++} /<word /{
    match($0, /xMin="[^"]*"/); x0=substr($0, RSTART+6, RLENGTH-7)
    match($0, /yMin="[^"]*"/); y0=substr($0, RSTART+6, RLENGTH-7)
    match($0, /xMax="[^"]*"/); x1=substr($0, RSTART+6, RLENGTH-7)
    match($0, /yMax="[^"]*"/); y1=substr($0, RSTART+6, RLENGTH-7)
    w=$0; sub(/.*">/, "", w); sub(/<\/word>.*/, "", w); print p, x0, y0, x1, y1, w }'
}

# --- Item 4: a photo four times taller than wide, made from a page of a PDF -----
laudo="$(chama salvar_laudo_pdf '{"nome":"Ana"}' | tr -d '"')"
pdftoppm -jpeg -f 1 -l 1 -scale-to-x 100 -scale-to-y 400 -singlefile "$laudo" "$ana/2025-03-05 frente"
touch -d 2025-03-05T12:00:00 "$ana/2025-03-05 frente.jpg"
laudo="$(chama salvar_laudo_pdf '{"nome":"Ana"}' | tr -d '"')"
confere "laudo: o caminho" "$ana/Laudo 2025-03-05.pdf" "$laudo"
palavras "$laudo" >"$raiz/laudo.txt"
titulo="$(awk '$6 == "Foto" {print $1, $3; exit}' "$raiz/laudo.txt")"
legenda="$(awk '$6 == "frente.jpg" {print $1, $5}' "$raiz/laudo.txt")"
imagem="$(pdfimages -list "$laudo" | awk 'NR > 2 {print $1, $4, $5}')"
confere "foto: o título e a legenda na página da foto" "$(cut -d' ' -f1 <<<"$imagem")|$(cut -d' ' -f1 <<<"$imagem")" \
  "$(cut -d' ' -f1 <<<"$titulo")|$(cut -d' ' -f1 <<<"$legenda")"
confere "foto: a legenda acima da margem de baixo (20 mm)" "1" \
  "$(awk -v y="$(cut -d' ' -f2 <<<"$legenda")" 'BEGIN {print (y <= (297 - 20 + 1.5) * 72 / 25.4) ? 1 : 0}')"
confere "foto: 100 × 400 pixels no arquivo" "100 400" "$(cut -d' ' -f2- <<<"$imagem")"

n="$(paginas "$laudo")"
texto="$(cat "$laudo".*.txt | tr -d '\f')"
# --- Item 5: zero without a sign ----------------------------------------------------
confere "zero: cintura sem sinal" "1" "$(grep -cE 'Cintura +92,5 cm +92,5 cm +0,0 cm \(0,0 %\)' <<<"$texto")"
confere "zero: razão sem sinal" "1" "$(grep -cE 'Razão +0,90 +0,90 +0,00 \(-0,4 %\)' <<<"$texto")"
confere "zero: nenhum -0,0 nem +0,0" "0" "$(grep -cE '[-+]0,00?( |$)|\([-+]0,0 %\)' <<<"$texto")"
# --- Item 6: two collections of one day ---------------------------------------------
confere "sangue: as duas coletas, cada resultado com a sua referência" \
  "Glicose (07:00) 90 mg/dL 70 a 99 mg/dL|Ferritina 20 ng/mL 15 a 150 ng/mL|Glicose (09:00) 140 mg/dL até 140 mg/dL" \
  "$(sed -n '/^Exames de sangue/,/^Conduta/p' <<<"$texto" | grep -E '^(Glicose|Ferritina)' | sed -E 's/ {2,}/ /g; s/ +$//' | paste -sd'|')"
confere "sangue: nenhuma referência nos achados" "0" "$(grep -c 'referência)' <<<"$texto")"
confere "sangue_do_laudo: as duas coletas" '"Glicose (07:00)" "Ferritina" "Glicose (09:00)"' \
  "$(chama sangue_do_laudo '{"nome":"Ana","data":"2025-03-05"}' | grep -o '"label":"[^"]*"' | grep -v referência | sed 's/"label"://' | paste -sd' ')"
# --- Item 7: the scale of a long unit left of the plot (x = 32 mm) -------------------
confere "gráfico: a unidade longa dita no título" "1" \
  "$(grep -c "Marcador inflamatório ($unidade)" <<<"$texto")"
confere "gráfico: rótulos da escala terminam antes do gráfico" "79506,2 105061,7 130617,2|0" \
  "$(awk '$2 > 50 && $2 < 52 && $6 ~ /^[0-9][0-9][0-9][0-9][0-9]+,[0-9]$/ {print $6}' "$raiz/laudo.txt" | sort -n | paste -sd' ')|$(awk '$2 > 50 && $2 < 52 && $6 ~ /^[0-9]+,[0-9]$/ && $4 >= 32 * 72 / 25.4' "$raiz/laudo.txt" | wc -l)"
# --- Item 8: characters the fonts lack -----------------------------------------------
confere "conduta sem os caracteres que faltam e sem espaço sobrando" "… o s fim. relata dor 7/10; Ångström" \
  "$(grep -A1 '^Conduta' <<<"$texto" | tail -1)"
confere "nenhum espaço antes de sinal" "0" "$(grep -cE '[^ ] +[;,]' <<<"$texto")"
confere "laudo: nenhuma página em branco" "0" "$(for p in $(seq 1 "$n"); do grep -q '[^[:space:]]' "$laudo.$p.txt" || echo x; done | wc -l)"

# --- Item 3: "Seu retorno" never alone at the foot of a page -------------------------
titulos='^(O que combinamos hoje|Seu retorno|O que trazer na próxima consulta|Suas medidas de hoje|O que você contou hoje, de 0 a 10)$'
no_alto=0 no_pe=0
for palavras_da_conduta in $(seq 400 4 470); do
  chama definir_conduta "{\"nome\":\"Ana\",\"data\":\"2025-03-05\",\"texto\":\"$(yes 'drenagem meia meia' | head -n $((palavras_da_conduta / 3)) | paste -sd' ')\"}" >/dev/null
  folha="$(chama salvar_orientacoes_pdf '{"nome":"Ana"}' | tr -d '"')"
  rm -f "$folha".*.txt
  for p in $(seq 1 "$(paginas "$folha")"); do
    linhas="$(grep -v '^[[:space:]]*$' "$folha.$p.txt" | sed 's/^ *//; s/ *$//')"
    tail -1 <<<"$linhas" | grep -qE "$titulos" && no_pe=$((no_pe + 1))
    [ "$p" -gt 1 ] && head -1 <<<"$linhas" | grep -qx 'Seu retorno' && no_alto=$((no_alto + 1))
  done
done
confere "orientações: título nenhum no pé da página" "0" "$no_pe"
confere "orientações: \"Seu retorno\" abre uma página com a sua linha" "1" "$([ "$no_alto" -gt 0 ] && echo 1)"

# --- Item 9: a failed save under a long patients folder ------------------------------
longa="$raiz/$(printf 'a%.0s' $(seq 120))/$(printf 'b%.0s' $(seq 120))/Pacientes"
chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$longa\"}}" >/dev/null
mkdir -p "$longa/Bia/Ficha clinica 2025-03-06.pdf/x"
chama salvar_ficha_pdf '{"nome":"Bia","ficha":{}}' >/dev/null
caminho="$longa/Bia/Ficha clinica 2025-03-06.pdf"
confere "falha ao gravar: o começo do caminho, o corte, a pasta da paciente e o arquivo" \
  "não consegui gravar o PDF ${caminho:0:167}…/Bia/Ficha clinica 2025-03-06.pdf: é uma pasta" "$(cat "$erro")"
exit $falhou
