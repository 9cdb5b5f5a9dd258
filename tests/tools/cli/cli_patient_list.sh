#!/usr/bin/env bash
# quorlane-cli and the patient list, the call list, the contact and the terms.
set -u
. "$(dirname "$0")/common.sh"
export QUORLANE_AGORA=2025-03-20T15:00:00
p="$raiz/Pacientes"

confere "sem pasta de pacientes" "[]" "$(chama listar_pacientes '{}')"
chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$p\"}}" >/dev/null

# Neither a file, a hidden folder nor the archive (any letter case) is a patient.
mkdir -p "$p/.x" "$p/Arquivados" "$p/arquivados" "$p/ana"
echo x >"$p/lembrete.txt"
"$cli" --data-dir "$dados" guardar-registro Maria \
  '{"id":"fita-20240910T093000","kind":"tape","measuredAt":"2024-09-10T09:30:00","metrics":[]}' >/dev/null
confere "listar_pacientes" \
  "[{\"name\":\"ana\",\"path\":\"$p/ana\",\"lastVisit\":null,\"lastSaved\":null,\"records\":0,\"followUp\":{\"intervalMonths\":6,\"lastVisit\":null,\"dueOn\":null,\"daysToDue\":null,\"status\":\"noVisits\"},\"contact\":null,\"problem\":null},{\"name\":\"Maria\",\"path\":\"$p/Maria\",\"lastVisit\":\"2024-09-10\",\"lastSaved\":\"2024-09-10T09:30:00\",\"records\":1,\"followUp\":{\"intervalMonths\":6,\"lastVisit\":\"2024-09-10\",\"dueOn\":\"2025-03-10\",\"daysToDue\":-10,\"status\":\"overdue\"},\"contact\":null,\"problem\":null}]" \
  "$(chama listar_pacientes '{}')"
confere "paciente_de_hoje" "null" "$(chama paciente_de_hoje '{}')"

chama definir_contato '{"nome":"maria","contato":{"phone":" +55 (11) 98765-4321 ","note":""}}' >/dev/null
confere "quem_chamar" \
  '{"rows":[{"name":"Maria","lastVisit":"2024-09-10","dueOn":"2025-03-10","daysToDue":-10,"status":"overdue","note":"atrasado há 10 dias","phone":"(11) 98765-4321","whatsapp":"https://wa.me/5511987654321","tel":"tel:+5511987654321","contactNote":null}],"overdue":1,"dueSoon":0}' \
  "$(chama quem_chamar '{}')"

# The acceptance answers with the time it stored; a save that cannot be
# written leaves the gate closed.
aceito="$(chama aceitar_termo '{}')"
confere "aceitar_termo" 1 "$(echo "$aceito" | grep -c '"acceptedTerms":{"version":1,"at":"2025-03-20T15:00:00"}')"
confere "aviso_de_uso depois" 1 "$(chama aviso_de_uso '{}' | grep -c '"version":1,"accepted":true,"acceptedAt":"2025-03-20T15:00:00"}$')"

outros="$raiz/outros"
chama_outros() { "$cli" --data-dir "$outros" call "$@" 2>"$erro"; }
mkdir -p "$outros"
if [ "$(id -u)" = 0 ]; then
  mkdir -p "$outros/preferencias.json.novo/x"  # root writes through permissions
else
  chmod a-w "$outros"
fi
chama_outros aceitar_termo '{}' >/dev/null
confere "aceitar_termo recusado" 1 "$(grep -c "^não consegui gravar $outros/preferencias.json.novo: " "$erro")"
confere "aviso_de_uso sem aceite" 1 "$(chama_outros aviso_de_uso '{}' | grep -c '"accepted":false,"acceptedAt":null}$')"
exit $falhou
