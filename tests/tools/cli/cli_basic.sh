#!/usr/bin/env bash
# quorlane-cli: answers on stdout, rejections on stderr with exit 1.
set -u
. "$(dirname "$0")/common.sh"
mkdir -p "$dados"

saida=$("$cli" --data-dir "$dados" call "evolucao " '{}' 2>"$erro"); codigo=$?
confere "nome com espaço: saída" "" "$saida"
confere "nome com espaço: erro" "Command evolucao  not found" "$(cat "$erro")"
confere "nome com espaço: código" 1 "$codigo"

saida=$("$cli" --data-dir "$dados" call mudancas_de_sintomas '{"itens":[[5,7]]}' 2>"$erro"); codigo=$?
confere "resposta" '["piora de 2 pontos"]' "$saida"
confere "resposta: código" 0 "$codigo"

"$cli" --data-dir "$dados" call mudancas_de_sintomas '{}' 2>"$erro" >/dev/null; codigo=$?
confere "rejeição" 'invalid args `itens` for command `mudancas_de_sintomas`: command mudancas_de_sintomas missing required key itens' "$(cat "$erro")"
confere "rejeição: código" 1 "$codigo"

"$cli" call 2>/dev/null; confere "uso" 2 "$?"

# Commands from standard input, each as its line arrives, in one application.
saida=$(printf 'mudancas_de_sintomas {"itens":[[5,7]]}\n\nmudancas_de_sintomas {"itens":\nmudancas_de_sintomas {"itens":[[7,5]]}\n' |
  "$cli" --data-dir "$dados" call - 2>"$erro"); codigo=$?
confere "da entrada: respostas" $'["piora de 2 pontos"]\n["melhora de 2 pontos"]' "$saida"
confere "da entrada: linha que não é JSON" "sim" "$(grep -q '^argumentos não são JSON: ' "$erro" && echo sim)"
confere "da entrada: código" 1 "$codigo"
"$cli" --data-dir "$dados" --modelos-de-fala="$raiz/nao-ha.json" call - </dev/null 2>"$erro"; codigo=$?
confere "catálogo que não existe" "--modelos-de-fala: não encontrei $raiz/nao-ha.json" "$(cat "$erro")"
confere "catálogo que não existe: código" 2 "$codigo"
exit $falhou
