#!/usr/bin/env bash
# quorlane-cli and the structured chart note: the template commands, then one
# run that starts a note, edits a field, views it and saves it, with the
# "estruturado" event on standard error.
set -u
. "$(dirname "$0")/common.sh"

"$cli" --data-dir "$dados" call salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$raiz/Pacientes\"}}" >/dev/null 2>&1

saida=$("$cli" --data-dir "$dados" call conferir_modelo_estruturado '{"texto":"  ","retorno":false}')
confere "modelo em branco: o de fábrica" '"Primeira consulta — quorlane"' "$(printf '%s' "$saida" | sed 's/^{"name":\("[^"]*"\).*/\1/')"
confere "modelo em branco: 24 campos" 24 "$(printf '%s' "$saida" | grep -o '"label"' | wc -l)"
saida=$("$cli" --data-dir "$dados" call modelo_estruturado_de_fabrica '{"retorno":true}')
inicio='"# Retorno — quorlane\n\n## Desde a última consulta\n'
confere "modelo de retorno: início" "$inicio" "${saida:0:${#inicio}}"
"$cli" --data-dir "$dados" call conferir_modelo_estruturado '{"texto":"# Título\n## Grupo","retorno":false}' 2>"$raiz/erro" >/dev/null
confere "modelo sem campos" 'o modelo não tem nenhum campo: escreva um por linha, como "Alergias: lista"' "$(cat "$raiz/erro")"

"$cli" --data-dir "$dados" call \
  iniciar_estruturado '{"retorno":false}' \
  editar_campo_estruturado '{"indice":0,"texto":"  dor nas pernas há dois anos "}' \
  editar_campo_estruturado '{"indice":4,"texto":"NÃO"}' \
  ver_estruturado '{}' \
  guardar_estruturado '{"nome":"Ana Lúcia","inicio":"2025-03-14T09:05:40","texto":"QUEIXA\nQueixa principal: dor nas pernas há dois anos"}' \
  >"$raiz/saida" 2>"$raiz/eventos"
confere "uma execução, cinco comandos: código" 0 "$?"
mapfile -t linhas <"$raiz/saida"
mapfile -t eventos <"$raiz/eventos"
confere "respostas" 5 "${#linhas[@]}"
fim=',"text":"","busy":false,"error":null,"pending":0}'
confere "iniciar: nota vazia" "$fim" "${linhas[0]: -${#fim}}"
texto='"text":"QUEIXA\nQueixa principal: dor nas pernas há dois anos\n\nSINTOMAS\nPeso e cansaço nas pernas: Não"'
confere "editar: o texto da nota" 1 "$(printf '%s' "${linhas[2]}" | grep -cF "$texto")"
confere "editar: campo travado" 1 "$(printf '%s' "${linhas[2]}" | grep -cF '"label":"Queixa principal","kind":"text","hint":"motivo da consulta, resumido nas palavras da paciente","section":"Queixa","value":"dor nas pernas há dois anos","items":[],"evidence":[],"locked":true}')"
confere "ver: a mesma vista" "${linhas[2]}" "${linhas[3]}"
confere "eventos: um por edição" 2 "${#eventos[@]}"
confere "evento da segunda edição" "evento estruturado ${linhas[2]}" "${eventos[1]}"
confere "guardar" '"Guardado em transcricoes/prontuario estruturado 2025-03-14 09h05.txt."' "${linhas[4]}"
arquivo="$raiz/Pacientes/Ana Lucia/transcricoes/prontuario estruturado 2025-03-14 09h05.txt"
confere "arquivo guardado" \
  "$(printf '%s\n' 'Prontuário estruturado da consulta de 14/03/2025, 09h05' \
     'Preenchido por modelo de linguagem a partir da transcrição automática e conferido na tela pelo médico.' \
     'Documento gerado pelo Quorlane Tools, software não certificado. A responsabilidade pelo conteúdo é de quem assina.' \
     '' 'QUEIXA' 'Queixa principal: dor nas pernas há dois anos')" \
  "$(cat "$arquivo")"

# Each run is its own application: a note does not outlive it. A rejected
# command does not stop the ones after it, and the exit tells.
saida=$("$cli" --data-dir "$dados" call editar_campo_estruturado '{"indice":0,"texto":"x"}' ver_estruturado '{}' 2>"$raiz/erro")
confere "sem nota: código" 1 "$?"
confere "sem nota: editar" "o prontuário estruturado não está ligado" "$(cat "$raiz/erro")"
confere "sem nota: ver" null "$saida"
exit $falhou
