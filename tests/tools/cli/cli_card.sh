#!/usr/bin/env bash
# quorlane-cli: the scale's memory card with folders standing in for the
# mounted media, the example card's import, and the checks of a picked
# weighing against a stored history.
set -u
. "$(dirname "$0")/common.sh"
fixtures="$2"
unset QUORLANE_TOOLS_CARTAO

# --- Detection ---------------------------------------------------------------------
mkdir -p "$raiz/sdc/TANITA/GRAPHV1/DATA" "$raiz/sdb/DATA" "$raiz/vazio"
: >"$raiz/sdc/TANITA/GRAPHV1/DATA/DATA1.CSV"
: >"$raiz/sdb/DATA/DATA3.CSV"
export QUORLANE_MIDIAS="$raiz/sdc:$raiz/vazio:$raiz/sdb"
confere "detectar_cartoes na ordem das mídias" \
  "[{\"dataDir\":\"$raiz/sdc/TANITA/GRAPHV1/DATA\",\"label\":\"DATA\"},{\"dataDir\":\"$raiz/sdb/DATA\",\"label\":\"DATA\"}]" \
  "$(chama detectar_cartoes '{}')"
confere "detectar_cartoes sem cartão" "[]" "$(QUORLANE_MIDIAS="$raiz/vazio" chama detectar_cartoes '{}')"

confere "cartao_inicial sem variável nem argumento" "null" "$(chama cartao_inicial '{}')"
confere "cartao_inicial por um arquivo de dados" \
  "{\"dataDir\":\"$raiz/sdb/DATA\",\"label\":\"DATA\"}" \
  "$(QUORLANE_TOOLS_CARTAO="$raiz/sdb/DATA/DATA3.CSV" chama cartao_inicial '{}')"

# --- Import ------------------------------------------------------------------------
cartao="$fixtures/scale_card"
resposta="$(chama abrir_cartao "{\"caminho\":\"$cartao\"}")"
confere "abrir_cartao: local" "{\"location\":{\"dataDir\":\"$cartao/TANITA/GRAPHV1/DATA\",\"label\":\"scale_card\"}" \
  "${resposta%%,\"measurements\"*}"
confere "abrir_cartao: ids e slots" "0:1 1:1 2:3 3:3" \
  "$(grep -o '"id":[0-9]*,"slot":[0-9]*' <<<"$resposta" | sed 's/"id":\([0-9]*\),"slot":\([0-9]*\)/\1:\2/' | paste -sd' ')"
confere "abrir_cartao: erros e suspeitas" \
  '"errors":[{"slot":1,"line":4,"reason":"sem peso (Wk)"}],"checks":[{"slot":3,"suspicion":"sexDiffers","detail":"o cadastro do slot muda de sexo entre as pesagens","ids":[2,3]},{"slot":3,"suspicion":"heightDiffers","detail":"altura de 172,0 cm contra 158,0 cm da primeira pesagem","ids":[2,3]},{"slot":3,"suspicion":"ageImpossible","detail":"idade de 29 anos onde a primeira pesagem indicaria cerca de 31","ids":[2,3]}]}' \
  "\"errors\"${resposta#*,\"errors\"}"
chama abrir_cartao "{\"caminho\":\"$raiz/vazio\"}" >/dev/null
confere "abrir_cartao sem cartão" "não encontrei DATA1.CSV a partir de $raiz/vazio" "$(cat "$erro")"

# --- The picked weighing -----------------------------------------------------------
pacientes="$raiz/Pacientes"
chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$pacientes\"}}" >/dev/null
"$cli" --data-dir "$dados" guardar-registro "Maria" \
  '{"id":"bio-20240315T140509","kind":"bioimpedance","measuredAt":"2024-03-15T14:05:09","metrics":[{"key":"peso","label":"Peso","value":80.0,"unit":"kg"},{"key":"imc","label":"IMC","value":29.4,"unit":"kg/m²"}],"details":[]}' \
  >/dev/null 2>&1
exame() { echo "{\"id\":3,\"slot\":3,\"measuredAt\":\"2025-01-10T00:00:00\",\"sex\":\"female\",\"ageYears\":46,\"heightCm\":$1,\"weightKg\":80.0,\"visceralFatRating\":null}"; }
confere "conferir_pesagem 172 cm" \
  '{"slot":3,"suspicion":"heightDiffersFromHistory","detail":"a pesagem tem 172,0 cm e as consultas guardadas indicam cerca de 165,0 cm (consulta de 15/03/2024)","ids":[3]}' \
  "$(chama conferir_pesagem "{\"nome\":\"Maria\",\"exame\":$(exame 172)}")"
confere "conferir_pesagem 167 cm" "null" "$(chama conferir_pesagem "{\"nome\":\"Maria\",\"exame\":$(exame 167)}")"

confere "linha_para_planilha sem cabeçalho" \
  '"Maria\t2025-01-10\t00:00:00\t46\t172\t\t80\t27.041644\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t2\t\t\t\t\t\t\t\t\t"' \
  "$(chama linha_para_planilha "{\"exame\":$(exame 172),\"nome\":\"Maria\",\"comCabecalho\":false}")"
com="$(chama linha_para_planilha "{\"exame\":$(exame 172),\"nome\":\"Maria\",\"comCabecalho\":true}")"
confere "linha_para_planilha com cabeçalho" '"Nome\tdata\thora\tidade\taltura\tAtividade\tpeso(kg)\timc\tNível de gordura visceral\t' \
  "${com%%gordura corporal*}"
confere "linha_para_planilha com cabeçalho: uma quebra" "1" "$(grep -o '\\n' <<<"$com" | wc -l)"

exit $falhou
