#!/usr/bin/env bash
# quorlane-cli and a patient folder with cloud placeholders and photos.
set -u
. "$(dirname "$0")/common.sh"

vazio='{"total":0,"pending":0,"names":[]}'
confere "estado_da_nuvem sem pasta de pacientes" "$vazio" "$(chama estado_da_nuvem '{"nome":"Ana"}')"
chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$raiz/Pacientes\"}}" >/dev/null
confere "listar_fotos sem a pasta do paciente" "[]" "$(chama listar_fotos '{"nome":"Ana"}')"
confere "nada foi criado" "" "$(ls "$raiz/Pacientes" 2>/dev/null)"

ana="$raiz/Pacientes/Ana"
mkdir -p "$ana/transcricoes" "$ana/contorno"
touch "$ana/a.jpg" "$ana/.b.jpg.icloud" "$ana/.DS_Store"
mkfifo "$ana/fila"
confere "estado_da_nuvem" '{"total":2,"pending":1,"names":["b.jpg"]}' "$(chama estado_da_nuvem '{"nome":"ana"}')"
# The answer comes at once; a FIFO in the folder never holds the worker.
confere "hidratar_paciente" '{"total":2,"pending":1,"names":["b.jpg"]}' \
  "$(timeout 20 "$cli" --data-dir "$dados" call hidratar_paciente '{"nome":"Ana"}' 2>"$erro")"

TZ=UTC touch -d '2024-01-20 10:00:00' "$ana/a.jpg"
printf 'xy' >"$ana/2024-01-15 frente.jpg"
TZ=UTC touch -d '2024-01-21 10:00:00' "$ana/2024-01-15 frente.jpg"
confere "listar_fotos" "[{\"path\":\"$ana/2024-01-15 frente.jpg\",\"name\":\"2024-01-15 frente.jpg\",\"modified\":\"2024-01-21T10:00:00+00:00\",\"sizeBytes\":2},{\"path\":\"$ana/a.jpg\",\"name\":\"a.jpg\",\"modified\":\"2024-01-20T10:00:00+00:00\",\"sizeBytes\":0}]" \
  "$(chama listar_fotos '{"nome":"Ana"}')"
confere "sessoes_de_fotos" "[{\"date\":\"2024-01-20\",\"photos\":[{\"path\":\"$ana/a.jpg\",\"name\":\"a.jpg\",\"view\":null}]},{\"date\":\"2024-01-15\",\"photos\":[{\"path\":\"$ana/2024-01-15 frente.jpg\",\"name\":\"2024-01-15 frente.jpg\",\"view\":\"front\"}]}]" \
  "$(chama sessoes_de_fotos '{"nome":"Ana"}')"
exit $falhou
