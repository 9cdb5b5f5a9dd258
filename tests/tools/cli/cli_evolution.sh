#!/usr/bin/env bash
# quorlane-cli: the evolution series of a fixture patient joined with its
# body-contour folders, and the report checklist with its gap sentence.
set -u
. "$(dirname "$0")/common.sh"
fixtures="$2"
export QUORLANE_AGORA=2025-03-25T16:00:00
pacientes="$raiz/Pacientes"
cp -r "$fixtures/patients" "$pacientes"

chaves() { grep -o '"key":"[^"]*"' | cut -d'"' -f4 | paste -sd' '; }
chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$pacientes\"}}" >/dev/null

contorno="$pacientes/Ana/contorno"
medicao() {  # pasta, texto
  mkdir -p "$contorno/$1" && printf '%s' "$2" > "$contorno/$1/medidas.json"
}
medicao 2025-02-14_101500 "$(cat "$fixtures/contour/completo.json")"
medicao "2025-02-14_101500 (1)" '{"volumesMl":{"membro_D":1}}'
medicao 2025-03-25_103000 '{"niveis":[],"niveis":[]}'
chama guardar_fita '{"nome":"Ana","medidas":{"waistCm":80,"hipsCm":100},"sexo":"female","data":"2025-01-10T09:00:00"}' >/dev/null
historico_antes="$(sha256sum < "$pacientes/Ana/historico-quorlane.json")"

# --- evolucao / evolucao_ate -------------------------------------------------------
serie="$(chama evolucao '{"nome":"ana"}')"
confere "evolucao: ordem das séries (lugar fixo, depois por chave, sangue por último)" \
  "cintura_quadril cintura contorno_altura contorno_cintura contorno_coxa_media_dir contorno_coxa_media_esq contorno_quadril contorno_tornozelo_dir contorno_tornozelo_esq contorno_volume_perna_dir contorno_volume_perna_esq fita_cintura fita_quadril sangue_ferritina sangue_hemoglobina" \
  "$(chaves <<<"$serie")"
confere "evolucao: uma série do contorno" \
  '{"key":"contorno_coxa_media_dir","label":"Coxa média direita (Contorno)","unit":"cm","points":[{"at":"2025-02-14T10:15:00","value":61.2}],"first":61.2,"last":61.2,"change":0.0,"changePercent":0.0}' \
  "$(grep -o '{"key":"contorno_coxa_media_dir"[^]]*][^}]*}' <<<"$serie")"
confere "evolucao: a cópia \" (1)\" fica de fora" '[{"at":"2025-02-14T10:15:00","value":7012.5}]' \
  "$(grep -o '"key":"contorno_volume_perna_dir"[^]]*]' <<<"$serie" | grep -o '\[.*')"
confere "evolucao: a medição malformada fica de fora, sem erro" "0" "$(grep -c '2025-03-25T10:30:00' <<<"$serie")"
confere "evolucao não grava nada" "$historico_antes" "$(sha256sum < "$pacientes/Ana/historico-quorlane.json")"
confere "evolucao_ate: só o guardado até o dia" "cintura_quadril fita_cintura fita_quadril sangue_ferritina" \
  "$(chama evolucao_ate '{"nome":"Ana","data":"2025-02-14"}' | chaves)"
confere "evolucao_ate: data null" "[]" "$(chama evolucao_ate '{"nome":"Ana","data":null}')"
confere "evolucao: sem paciente" "[]" "$(chama evolucao '{"nome":"Ninguém"}')"
chama evolucao '{"nome":"Bia"}' >/dev/null
confere "evolucao: histórico ilegível" \
  "$pacientes/Bia/historico-quorlane.json está ilegível: EOF while parsing a list at line 1 column 27" "$(cat "$erro")"

# --- conferir_laudo / nota_do_laudo -------------------------------------------------
confere "conferir_laudo: sem nome e sem dia" "paciente sem-exame" \
  "$(chama conferir_laudo '{"nome":" ","data":null}' | chaves)"
confere "nota_do_laudo: sem dia" "null" "$(chama nota_do_laudo '{"nome":" ","data":null}')"
confere "conferir_laudo: dia só com sangue" "cabecalho ficha conduta referencia" \
  "$(chama conferir_laudo '{"nome":"Ana","data":"2025-03-10"}' | chaves)"
confere "nota_do_laudo: duas frases" '"Este laudo não traz a ficha clínica desta consulta e a conduta."' \
  "$(chama nota_do_laudo '{"nome":"Ana","data":"2025-03-10"}')"
confere "conferir_laudo: paciente novo, outro dia" "nada-hoje cabecalho ficha sem-medida conduta sem-sangue" \
  "$(chama conferir_laudo '{"nome":"Carla","data":"2025-03-10"}' | chaves)"
confere "nota_do_laudo: as quatro frases" \
  '"Este laudo não traz a ficha clínica desta consulta, medidas do corpo, a conduta e exame de sangue."' \
  "$(chama nota_do_laudo '{"nome":"Carla","data":"2025-03-10"}')"
chama conferir_laudo '{"nome":"Ana","data":"10/03/2025"}' >/dev/null
confere "conferir_laudo: dia ilegível" 'invalid args `data` for command `conferir_laudo`: input contains invalid characters' \
  "$(cat "$erro")"

exit "$falhou"
