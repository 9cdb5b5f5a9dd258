#!/usr/bin/env bash
# quorlane-cli: removing patients into the archive and merging two folders.
set -u
. "$(dirname "$0")/common.sh"
export QUORLANE_AGORA=2025-03-07T10:00:00
p="$raiz/Pacientes"

historico() {  # pasta, ids de registros...
  local pasta="$1" regs="" id; shift
  for id in "$@"; do
    regs="$regs${regs:+,}{\"id\":\"$id\",\"kind\":\"tape\",\"measuredAt\":\"2025-01-02T09:00:00\",\"metrics\":[]}"
  done
  mkdir -p "$pasta"; printf '{"version":1,"records":[%s]}' "$regs" >"$pasta/historico-quorlane.json"
}

chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$p\"}}" >/dev/null

# An empty folder is deleted.
historico "$p/Ana"; touch "$p/Ana/.DS_Store"
confere "conferir_remocao vazia" '{"plan":"delete","files":0,"records":0}' "$(chama conferir_remocao '{"nome":"ana"}')"
confere "remover vazia" '"Pasta vazia apagada."' "$(chama remover_paciente '{"nome":"Ana","confirmacao":"ANA"}')"
confere "pasta apagada" "no" "$([ -e "$p/Ana" ] && echo yes || echo no)"

# A full folder is archived; the second of the day gets the date; the third fails.
for vez in 1 2 3; do
  historico "$p/Ana" a b; echo "$vez" >"$p/Ana/laudo.pdf"
  r="$(chama remover_paciente '{"nome":"Ana","confirmacao":"ana"}')"
  case $vez in
    1) confere "primeiro arquivamento" "\"Arquivado em $p/Arquivados/Ana\"" "$r" ;;
    2) confere "segundo arquivamento" "\"Arquivado em $p/Arquivados/Ana 2025-03-07\"" "$r" ;;
    3) confere "terceiro arquivamento" "não consegui mover para $p/Arquivados/Ana 2025-03-07: já existe um arquivo ou pasta com esse nome" "$(cat "$erro")"
       confere "nada se moveu" "3" "$(cat "$p/Ana/laudo.pdf")" ;;
  esac
done
confere "arquivo" "Ana
Ana 2025-03-07" "$(ls "$p/Arquivados")"
confere "conferir_remocao de Arquivados" "null" "$(chama conferir_remocao '{"nome":"Arquivados"}')"
chama remover_paciente '{"nome":"..","confirmacao":".."}' >/dev/null
confere "remover .." "paciente não encontrado" "$(cat "$erro")"

# Merging.
rm -rf "$p/Ana"
historico "$p/Ana S" f1 f2 f3; historico "$p/Ana Souza" a1 a2
echo fonte >"$p/Ana S/foto.jpg"; echo alvo >"$p/Ana Souza/foto.jpg"
chama juntar_pacientes '{"de":"Ana S","para":"Ana Souza","confirmacao":"Ana Souza"}' >/dev/null
confere "confirmação do alvo" "digite o nome do cadastro que será juntado" "$(cat "$erro")"
chama juntar_pacientes '{"de":"Arquivados","para":"Ana Souza","confirmacao":"arquivados"}' >/dev/null
confere "origem Arquivados" "cadastro de origem sem pasta" "$(cat "$erro")"
confere "juntar" '"5 exames e 1 arquivo agora estão em Ana Souza; a pasta antiga foi apagada."' \
  "$(chama juntar_pacientes '{"de":"Ana S","para":" Ana Souza","confirmacao":"ana s"}')"
confere "foto do alvo intacta" "alvo" "$(cat "$p/Ana Souza/foto.jpg")"
confere "foto da fonte" "fonte" "$(cat "$p/Ana Souza/foto (2).jpg")"
confere "histórico juntado" 5 "$(chama ler_historico '{"nome":"Ana Souza"}' | grep -o '"id":"[a-z0-9]*"' | wc -l)"
exit $falhou
