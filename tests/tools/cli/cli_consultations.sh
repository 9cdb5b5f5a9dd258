#!/usr/bin/env bash
# quorlane-cli: the consultations of a fixture history (four days, several
# records on one of them), their comparison, the two summaries, the history
# search and the follow-up sheet.
set -u
. "$(dirname "$0")/common.sh"
fixtures="$2"
pacientes="$raiz/Pacientes"
mkdir -p "$pacientes/Ana"
cp "$fixtures/consultations/historico-quorlane.json" "$pacientes/Ana/"
chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$pacientes\"}}" >/dev/null

campo() { grep -o "\"$1\":[^,}]*" | cut -d: -f2- | paste -sd' '; }

# --- consultas ------------------------------------------------------------------------
lista="$(chama consultas '{"nome":"Ana"}')"
confere "consultas: um dia por consulta, o mais novo primeiro" \
  '"2025-03-20" "2025-02-10" "2025-01-05" "2024-02-01"' "$(campo date <<<"$lista")"
confere "consultas: registros do dia, o mais antigo primeiro" \
  '"bio-20250320T090000" "ficha-20250320T093000" "sintomas-20250320T100000" "bio-20250320T150000"' \
  "$(grep -o '"id":"[^"]*"' <<<"$lista" | head -4 | cut -d: -f2 | paste -sd' ')"
confere "consultas: peso do dia é o do registro mais tardio; o anterior vem de outro dia" \
  '{"key":"peso","label":"Peso","unit":"kg","value":78.46,"previous":79.96,"previousAt":"2024-02-01T09:00:00","previousDays":413,"change":-1.5}' \
  "$(grep -o '{"key":"peso","label":"Peso","unit"[^}]*}' <<<"$lista" | head -1 | sed 's/"change":-1.4999[0-9]*/"change":-1.5/')"
confere "consultas: primeira medida do dia sem anterior" \
  '{"key":"sintoma_peso","label":"Peso nas pernas","unit":"","value":5.0,"previous":null,"previousAt":null,"previousDays":null,"change":null}' \
  "$(grep -o '{"key":"sintoma_peso","label":"Peso nas pernas","unit"[^}]*}' <<<"$lista")"
confere "consultas: conduta do dia e null nos outros" \
  '"  Meia de compressão 20-30 mmHg  " null null null' "$(campo plan <<<"$lista")"
confere "consultas: paciente sem pasta" "[]" "$(chama consultas '{"nome":"Ninguém"}')"

# --- comparar_consultas ---------------------------------------------------------------
confere "comparar_consultas: de antes de ate" \
  '{"from":"2024-02-01","to":"2025-03-20","days":413,"rows":[{"key":"peso","label":"Peso","unit":"kg","from":79.96,"to":78.46,"change":-1.5,"changePercent":-1.88},{"key":"imc","label":"IMC","unit":"kg/m²","from":29.2,"to":29.2,"change":0.0,"changePercent":0.0},{"key":"gordura","label":"Gordura","unit":"%","from":0.0,"to":38.0,"change":38.0,"changePercent":null},' \
  "$(chama comparar_consultas '{"nome":"Ana","de":"2024-02-01","ate":"2025-03-20"}' \
     | sed -E 's/-1\.4999[0-9]*/-1.5/; s/-1\.87[0-9]*/-1.88/' | sed 's/{"key":"sintoma_dor".*//')"
confere "comparar_consultas: de depois de ate conta de de para ate" \
  '"days":-413 "from":78.46,"to":79.96' \
  "$(chama comparar_consultas '{"nome":"Ana","de":"2025-03-20","ate":"2024-02-01"}' \
     | grep -o '"days":-[0-9]*\|"from":78.46,"to":79.96' | paste -sd' ')"
confere "comparar_consultas: dia sem consulta" "null" \
  "$(chama comparar_consultas '{"nome":"Ana","de":"2025-03-19","ate":"2025-03-20"}')"
confere "comparar_consultas: sem ate" "null" "$(chama comparar_consultas '{"nome":"Ana","de":"2025-03-20"}')"

# --- resumo_da_consulta / resumo_da_evolucao --------------------------------------------
confere "resumo_da_consulta: a consulta mais nova" \
  '"Ana — consulta de 20/03/2025.\nQuorlane tipo 2, estágio I, com linfedema associado, 1 critério clínico presente, atenção: Atenção às varizes; Gestante.\nSintomas nas últimas 4 semanas (0 a 10): dor 4 (melhora de 3 pontos).\nMedidas: peso 78,5 kg (-1,5 kg desde 01/02/2024, exame antigo); IMC 29,2 kg/m² (0,0 kg/m² desde 01/02/2024, exame antigo); gordura 38,0 % (+38,0 % desde 01/02/2024, exame antigo).\nExames: bioimpedância; ficha clínica; bioimpedância (InBody 270).\nObservação (sintomas): Dor melhor com a meia\nExames de sangue de 05/01/2025: hemoglobina 12,8 g/dL; ferritina 42 ng/mL; e mais 1 resultado.\nConduta: Meia de compressão 20-30 mmHg"' \
  "$(chama resumo_da_consulta '{"nome":" Ana ","data":null}')"
confere "resumo_da_consulta: dia só de sintomas, sangue de antes" \
  '"Ana — consulta de 10/02/2025.\nSintomas nas últimas 4 semanas (0 a 10): dor 7; peso nas pernas 5.\nExames de sangue de 05/01/2025: hemoglobina 12,8 g/dL; ferritina 42 ng/mL; e mais 1 resultado."' \
  "$(chama resumo_da_consulta '{"nome":"Ana","data":"2025-02-10"}')"
confere "resumo_da_consulta: dia sem consulta" "null" \
  "$(chama resumo_da_consulta '{"nome":"Ana","data":"2025-03-21"}')"
confere "resumo_da_evolucao: sem mudança, mudança a partir de 0 e medidas de uma só consulta" \
  '"Ana — evolução de 01/02/2024 a 20/03/2025 (413 dias).\nPeso: 80,0 kg para 78,5 kg (-1,5 kg, -1,9 %).\nIMC: 29,2 kg/m² para 29,2 kg/m² (sem mudança).\nGordura: 0,0 % para 38,0 % (+38,0 %).\nMedido em só uma das consultas: dor, critérios clínicos."' \
  "$(chama resumo_da_evolucao '{"nome":"Ana","de":"2024-02-01","ate":"2025-03-20"}')"
confere "resumo_da_evolucao: de depois de ate, dias contados sem sinal" \
  '"Ana — evolução de 20/03/2025 a 01/02/2024 (413 dias).' \
  "$(chama resumo_da_evolucao '{"nome":"Ana","de":"2025-03-20","ate":"2024-02-01"}' | cut -d'\' -f1)"
confere "resumo_da_evolucao: sem de" "null" "$(chama resumo_da_evolucao '{"nome":"Ana","ate":"2025-03-20"}')"

# --- buscar_no_historico -----------------------------------------------------------------
achados() {
  grep -o '"field":"[^"]*","label":"[^"]*","text":"[^"]*"' | paste -sd' '
}
atencao='[{"recordId":"ficha-20250320T093000","date":"2025-03-20","measuredAt":"2025-03-20T09:30:00","kind":"clinical","field":"detail","label":"Atenção","text":"Atenção às varizes"},{"recordId":"ficha-20250320T093000","date":"2025-03-20","measuredAt":"2025-03-20T09:30:00","kind":"clinical","field":"detail","label":"Atenção","text":"Gestante"}]'
confere "buscar_no_historico: com acento, um achado por detalhe" "$atencao" \
  "$(chama buscar_no_historico '{"nome":"Ana","termo":"ATENÇÃO"}')"
confere "buscar_no_historico: sem acento, os mesmos achados" "$atencao" \
  "$(chama buscar_no_historico '{"nome":"Ana","termo":"atencao"}')"
confere "buscar_no_historico: métrica, origem e tipo; número mais curto sem expoente" \
  '"field":"metric","label":"LDL","text":"0.0000001 mg/dL"|"field":"source","label":"Origem","text":"Laboratório Central"' \
  "$(chama buscar_no_historico '{"nome":"Ana","termo":"ldl"}' | achados)|$(chama buscar_no_historico '{"nome":"Ana","termo":"central"}' | achados)"
confere "buscar_no_historico: termo de uma letra" "[]" "$(chama buscar_no_historico '{"nome":"Ana","termo":" É "}')"

# --- ficha_de_acompanhamento -------------------------------------------------------------
confere "ficha_de_acompanhamento: duas colunas, as mais novas, em ordem" \
  '{"dates":["2025-02-10","2025-03-20"],"rows":[{"key":"peso","label":"Peso","unit":"kg","values":[null,78.46],"first":78.46,"last":78.46,"change":0.0},{"key":"imc","label":"IMC","unit":"kg/m²","values":[null,29.2],"first":29.2,"last":29.2,"change":0.0},{"key":"gordura","label":"Gordura","unit":"%","values":[null,38.0],"first":38.0,"last":38.0,"change":0.0},{"key":"sintoma_dor","label":"Dor","unit":"","values":[7.0,4.0],"first":7.0,"last":4.0,"change":-3.0},{"key":"sintoma_peso","label":"Peso nas pernas","unit":"","values":[5.0,null],"first":5.0,"last":5.0,"change":0.0}],"omitted":2}' \
  "$(chama ficha_de_acompanhamento '{"nome":"Ana","colunas":2}')"
confere "ficha_de_acompanhamento: 0 é uma coluna; 100 são todas" '["2025-03-20"] 4' \
  "$(chama ficha_de_acompanhamento '{"nome":"Ana","colunas":0}' | grep -o '"dates":[^]]*]' | cut -d: -f2) $(chama ficha_de_acompanhamento '{"nome":"Ana","colunas":100}' | grep -o '"20[0-9-]*"' | sort -u | wc -l)"
confere "ficha_de_acompanhamento: sem pasta" '{"dates":[],"rows":[],"omitted":0}' \
  "$(chama ficha_de_acompanhamento '{"nome":"Ninguém"}')"
chama ficha_de_acompanhamento '{"nome":"Ana","colunas":8.0}' >/dev/null
confere "ficha_de_acompanhamento: colunas 8.0" "1" "$(grep -c 'colunas' "$erro")"

# --- histórico ilegível ------------------------------------------------------------------
mkdir -p "$pacientes/Bia" && printf '{"version":1,"records":[' > "$pacientes/Bia/historico-quorlane.json"
for c in consultas buscar_no_historico resumo_da_consulta ficha_de_acompanhamento; do
  chama "$c" '{"nome":"Bia","termo":"peso","de":"2025-01-01","ate":"2025-01-01"}' >/dev/null
  confere "$c: histórico ilegível" "1" "$(grep -c 'está ilegível' "$erro")"
done
chama comparar_consultas '{"nome":"Bia","de":"2025-01-01","ate":"2025-01-01"}' >/dev/null
confere "comparar_consultas: histórico ilegível" "1" "$(grep -c 'está ilegível' "$erro")"

exit $falhou
