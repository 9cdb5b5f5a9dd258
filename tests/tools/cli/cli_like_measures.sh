#!/usr/bin/env bash
# quorlane-cli: numbers as a Brazilian laboratory prints them (the range read
# as its value is), and leg volumes of a weighing (the scale's estimate) and
# of the tape (truncated cones), stored under the same keys, never compared:
# not in the consultations, the comparison, the summaries, the evolution, the
# follow-up sheet nor the consultation report.
set -u
. "$(dirname "$0")/common.sh"
pacientes="$raiz/Pacientes"
mkdir -p "$pacientes"
chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$pacientes\"}}" >/dev/null

# --- reference ranges with thousands -----------------------------------------------------
confere "faixa_de_referencia: 4.000 a 11.000" '{"low":4000.0,"high":11000.0}' \
  "$(chama faixa_de_referencia '{"texto":"4.000 a 11.000","unidade":"/mm³","valor":6500}')"
confere "faixa_de_referencia: 150.000 a 450.000" '{"low":150000.0,"high":450000.0}' \
  "$(chama faixa_de_referencia '{"texto":"150.000 a 450.000 /mm³","unidade":"/mm³","valor":250000}')"
confere "faixa_de_referencia: vírgula que o texto mostra decimal" '{"low":0.465,"high":4.68}' \
  "$(chama faixa_de_referencia '{"texto":"0,465 a 4,680"}')"
confere "conferir_referencias: leucócitos e plaquetas normais, o baixo abaixo" \
  '["within","within","below","above"]' \
  "$(chama conferir_referencias '{"itens":[[6500,"4.000 a 11.000"],[250000,"150.000 a 450.000"],[3900,"4.000 a 11.000"],[460000,"150.000 a 450.000"]]}')"

# --- a weighing and a tape measurement of the legs ---------------------------------------
pesagem() {  # day, leg muscle kg
  echo "{\"nome\":\"Rita\",\"exame\":{\"id\":1,\"slot\":1,\"measuredAt\":\"$1T09:00:00\",\"sex\":\"female\",\"ageYears\":40,\"heightCm\":165,\"weightKg\":80,\"bodyFatPercent\":38,\"legRightMuscleKg\":$2,\"legLeftMuscleKg\":$2,\"legRightFatPercent\":30,\"legLeftFatPercent\":30,\"model\":\"BC-601\"}}"
}
fita='[[62,60,56,50,44,38,32,26,23],80]'
chama guardar_exame "$(pesagem 2025-03-20 1.4)" >/dev/null
chama guardar_volume_de_pernas "{\"nome\":\"Rita\",\"direita\":$fita,\"esquerda\":$fita,\"data\":\"2025-03-25T10:00:00\"}" >/dev/null
chama guardar_exame "$(pesagem 2025-04-01 1.5)" >/dev/null
chama marcar_referencia '{"nome":"Rita","data":"2025-03-20"}' >/dev/null

linha_do_volume() { grep -o '{"key":"volume_pernas","label":"Volume das pernas","unit"[^}]*}' | sed -E 's/([0-9]+)\.[0-9]+/\1/g'; }
lista="$(chama consultas '{"nome":"Rita"}')"
confere "consultas: cada volume tem por anterior o do mesmo tipo" \
  '{"key":"volume_pernas","label":"Volume das pernas","unit":"cm³","value":4228,"previous":3946,"previousAt":"2025-03-20T09:00:00","previousDays":12,"change":281}
{"key":"volume_pernas","label":"Volume das pernas","unit":"cm³","value":26209,"previous":null,"previousAt":null,"previousDays":null,"change":null}
{"key":"volume_pernas","label":"Volume das pernas","unit":"cm³","value":3946,"previous":null,"previousAt":null,"previousDays":null,"change":null}' \
  "$(linha_do_volume <<<"$lista")"
confere "comparar_consultas: pesagem contra fita, só o valor do dia da fita" \
  '{"key":"volume_pernas","label":"Volume das pernas","unit":"cm³","from":null,"to":26209,"change":null,"changePercent":null}' \
  "$(chama comparar_consultas '{"nome":"Rita","de":"2025-03-20","ate":"2025-03-25"}' | linha_do_volume)"
confere "comparar_consultas: pesagem contra pesagem" \
  '{"key":"volume_pernas","label":"Volume das pernas","unit":"cm³","from":3946,"to":4228,"change":281,"changePercent":7}' \
  "$(chama comparar_consultas '{"nome":"Rita","de":"2025-03-20","ate":"2025-04-01"}' | linha_do_volume)"
confere "resumo_da_consulta: o volume da fita sem variação" \
  '"Rita — consulta de 25/03/2025.\nMedidas: volume das pernas 26209 cm³; diferença entre as pernas 0 cm³.\nExames: volume de perna."' \
  "$(chama resumo_da_consulta '{"nome":"Rita","data":"2025-03-25"}')"
confere "resumo_da_evolucao: medido com outro tipo conta como medido em só uma" \
  "\"Rita — evolução de 20/03/2025 a 25/03/2025 (5 dias).\nMedido em só uma das consultas: peso, IMC, gordura corporal, massa de gordura, volume das pernas, volume da perna direita, volume da perna esquerda, diferença entre as pernas, gordura das pernas.\"" \
  "$(chama resumo_da_evolucao '{"nome":"Rita","de":"2025-03-20","ate":"2025-03-25"}')"
pontos() { grep -o '"key":"volume_pernas"[^]]*]' | grep -o '"points".*' | sed -E 's/([0-9]+)\.[0-9]+/\1/g'; }
confere "evolucao: o valor mais novo é de pesagem: só as pesagens" \
  '"points":[{"at":"2025-03-20T09:00:00","value":3946},{"at":"2025-04-01T09:00:00","value":4228}]' \
  "$(chama evolucao '{"nome":"Rita"}' | pontos)"
confere "evolucao_ate: até o dia da fita, só a fita" \
  '"points":[{"at":"2025-03-25T10:00:00","value":26209}]' \
  "$(chama evolucao_ate '{"nome":"Rita","data":"2025-03-25"}' | pontos)"
confere "ficha_de_acompanhamento: a linha só com os valores do tipo do mais novo" \
  '{"key":"volume_pernas","label":"Volume das pernas","unit":"cm³","values":[3946,null,4228],"first":3946,"last":4228,"change":281}' \
  "$(chama ficha_de_acompanhamento '{"nome":"Rita"}' | grep -o '{"key":"volume_pernas"[^}]*}' | sed -E 's/([0-9]+)\.[0-9]+/\1/g')"

# --- the consultation report -----------------------------------------------------------
laudo() { chama salvar_laudo_pdf "{\"nome\":\"Rita\",\"data\":\"$1\"}" | tr -d '"'; }
texto="$(pdftotext -layout "$(laudo 2025-03-25)" -)"
confere "laudo da fita: o volume sem anterior nem variação" \
  "Volume das pernas 26209 cm³" \
  "$(grep '^Volume das pernas' <<<"$texto" | tr -s ' ')"
confere "laudo da fita: nada comparado desde a pesagem de referência" "" \
  "$(grep -e 'Desde a consulta' -e 'cm³ (' <<<"$texto")"
texto="$(pdftotext -layout "$(laudo 2025-04-01)" -)"
confere "laudo da segunda pesagem: o anterior é a pesagem" \
  "Volume das pernas 4228 cm³ 3946 cm³ +282 cm³ (+7,1 %)" \
  "$(grep '^Volume das pernas' <<<"$texto" | head -1 | tr -s ' ')"
confere "laudo da segunda pesagem: desde a referência, pesagem com pesagem" \
  "Volume das pernas 3946 cm³ 4228 cm³ +282 cm³ (+7,1 %)" \
  "$(sed -n '/^Desde a consulta/,/^$/p' <<<"$texto" | grep '^Volume das pernas' | tr -s ' ')"
confere "nenhum laudo compara fita e pesagem" "" \
  "$(pdftotext "$pacientes/Rita/Laudo 2025-03-25.pdf" - | grep -e '-2[0-9][0-9][0-9][0-9] cm³' -e '+2[0-9][0-9][0-9][0-9] cm³')"
exit $falhou
