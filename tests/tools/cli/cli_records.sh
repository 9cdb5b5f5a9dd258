#!/usr/bin/env bash
# quorlane-cli: the blood record of a report and the visit-note commands, on a
# copy of the fixture patients folder and with a fixed clock.
set -u
. "$(dirname "$0")/common.sh"
fixtures="$2"
export QUORLANE_AGORA=2025-03-14T10:22:31
pacientes="$raiz/Pacientes"
cp -r "$fixtures/patients" "$pacientes"

preferencias() {  # clinician
  chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$pacientes\",\"reportHeader\":{\"clinician\":\"$1\",\"credential\":\"CRM-SP 123456\"}}}" >/dev/null
}
preferencias "Dra. Ana Lima"

# --- sangue_do_laudo ------------------------------------------------------------
confere "sangue_do_laudo: o mais recente até o dia" \
  '{"id":"sangue-20250310T080000","kind":"blood","measuredAt":"2025-03-10T08:00:00","note":"Jejum de 12 h","source":"Laboratório Central","metrics":[{"key":"sangue_ferritina","label":"Ferritina","value":42.0,"unit":"ng/mL"},{"key":"sangue_hemoglobina","label":"Hemoglobina","value":12.8,"unit":"g/dL"}],"details":[{"label":"Ferritina (referência)","value":"15 a 150 ng/mL"}]}' \
  "$(chama sangue_do_laudo '{"nome":"Ana","data":"2025-03-20"}')"
confere "sangue_do_laudo: o dia conta" '"sangue-20250322T080000"' \
  "$(chama sangue_do_laudo '{"nome":"ana","data":"2025-03-22"}' | cut -d, -f1 | cut -d: -f2)"
confere "sangue_do_laudo: antes de todos" "null" "$(chama sangue_do_laudo '{"nome":"Ana","data":"2025-01-09"}')"
confere "sangue_do_laudo: sem paciente" "null" "$(chama sangue_do_laudo '{"nome":"Ninguém","data":"2025-01-09"}')"
# Without a day nothing is read: Bia's history is damaged.
confere "sangue_do_laudo: data null" "null" "$(chama sangue_do_laudo '{"nome":"Bia","data":null}')"
confere "sangue_do_laudo: data ausente" "null" "$(chama sangue_do_laudo '{"nome":"Bia"}')"
chama sangue_do_laudo '{"nome":"Bia","data":"2025-03-20"}' >/dev/null
confere "sangue_do_laudo: histórico ilegível" \
  "$pacientes/Bia/historico-quorlane.json está ilegível: EOF while parsing a list at line 1 column 27" "$(cat "$erro")"

# --- Visit notes -----------------------------------------------------------------
confere "ler_prontuario sem pasta" '{"version":1,"entries":[]}' "$(chama ler_prontuario '{"nome":"Carla"}')"
confere "ler_prontuario não cria a pasta" "" "$(ls -d "$pacientes/Carla" 2>/dev/null)"
for texto in primeira segunda terceira; do
  chama guardar_evolucao "{\"nome\":\"Carla\",\"evolucao\":{\"visitDate\":null,\"subjective\":\" $texto \",\"amends\":null}}" >/dev/null
done
confere "três notas no mesmo segundo" \
  "evolucao-20250314T102233 2025-03-14T10:22:33 terceira|evolucao-20250314T102232 2025-03-14T10:22:32 segunda|evolucao-20250314T102231 2025-03-14T10:22:31 primeira|" \
  "$(chama ler_prontuario '{"nome":"Carla"}' | grep -o '"id":"[^"]*","kind":"[^"]*","visitDate":"[^"]*","writtenAt":"[^"]*"\|"subjective":"[^"]*"' \
     | sed 's/"id":"\([^"]*\)".*"writtenAt":"\([^"]*\)"/\1 \2/; s/"subjective":"\([^"]*\)"/\1|/' | paste -sd' ' | sed 's/| /|/g')"
confere "a primeira gravação não deixa cópia anterior, as outras sim" "prontuario-anterior.json prontuario.json" \
  "$(ls "$pacientes/Carla" | paste -sd' ')"

chama guardar_evolucao '{"nome":"Carla","evolucao":{"visitDate":"2025-03-12","subjective":"dor 7/10","objective":"","assessment":"","plan":"meia 20-30 mmHg","amends":null}}' >/dev/null
chama guardar_evolucao '{"nome":"Carla","evolucao":{"subjective":"leia-se dor 6/10","amends":"evolucao-20250314T102234"}}' >/dev/null
confere "texto com cabeçalho e adendo" \
  '"12/03/2025 (escrita em 14/03/2025 10:22) — Dra. Ana Lima · CRM-SP 123456\nSubjetivo: dor 7/10\nConduta: meia 20-30 mmHg\n\nAdendo · 14/03/2025 10:22 — Dra. Ana Lima · CRM-SP 123456\nleia-se dor 6/10"' \
  "$(chama evolucao_em_texto '{"nome":"Carla","id":"evolucao-20250314T102234"}')"
confere "evolucao_em_texto sem a nota" "null" "$(chama evolucao_em_texto '{"nome":"Carla","id":"evolucao-1"}')"
confere "evolucao_em_texto sem pasta" "null" "$(chama evolucao_em_texto '{"nome":"Ninguém","id":"evolucao-1"}')"

chama guardar_evolucao '{"nome":"Carla","evolucao":{"subjective":" ","plan":"\n"}}' >/dev/null
confere "nota em branco" "escreva alguma coisa antes de guardar" "$(cat "$erro")"
chama guardar_evolucao '{"nome":"Carla","evolucao":{"subjective":"x","amends":"evolucao-1"}}' >/dev/null
confere "adendo de nota desconhecida" "a evolução que este adendo corrige não está no prontuário" "$(cat "$erro")"
chama guardar_evolucao '{"nome":"Carla","evolucao":{"subjective":null}}' >/dev/null
confere "texto null" 'invalid args `evolucao` for command `guardar_evolucao`: invalid type: null, expected a string' "$(cat "$erro")"
preferencias " "
chama guardar_evolucao '{"nome":"Carla","evolucao":{"subjective":"x"}}' >/dev/null
confere "sem médico" "preencha o médico e o registro em Configurações: prontuário sem quem assina não vale como prontuário" "$(cat "$erro")"
confere "recusas não gravam" 5 "$(grep -c '"id": "evolucao-' "$pacientes/Carla/prontuario.json")"
preferencias "Dra. Ana Lima"

mkdir -p "$pacientes/Duda" "$pacientes/Eva"
: > "$pacientes/Duda/prontuario.json"
printf '{"version":1,"entries":[],"nota":"a\xe7\xe3o"}' > "$pacientes/Eva/prontuario.json"
chama ler_prontuario '{"nome":"Duda"}' >/dev/null
confere "arquivo vazio" "$pacientes/Duda/prontuario.json está ilegível: EOF while parsing a value at line 1 column 0" "$(cat "$erro")"
chama ler_prontuario '{"nome":"Eva"}' >/dev/null
confere "arquivo fora de UTF-8" "não consegui ler $pacientes/Eva/prontuario.json: o conteúdo não é texto UTF-8 válido" "$(cat "$erro")"
chama guardar_evolucao '{"nome":"Duda","evolucao":{"subjective":"x"}}' >/dev/null
confere "guardar sobre arquivo ilegível" "$pacientes/Duda/prontuario.json está ilegível: EOF while parsing a value at line 1 column 0" "$(cat "$erro")"
confere "o arquivo ilegível fica como estava" "prontuario.json 0" \
  "$(ls "$pacientes/Duda" | paste -sd' ') $(wc -c < "$pacientes/Duda/prontuario.json")"
exit $falhou
