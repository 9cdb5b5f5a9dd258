#!/usr/bin/env bash
# quorlane-cli and the preferences, with no credential store reachable (as on
# a reviewer's machine without a desktop session): saving without a key works.
set -u
. "$(dirname "$0")/common.sh"
mkdir -p "$dados"
# Never the user's real keyring.

padrao='{"patientsFolder":null,"reportHeader":{"clinician":"","credential":"","clinic":"","address":"","contact":"","logoPath":null},"followUpMonths":null,"planTemplates":[],"ia":{"provider":"openRouter","apiKey":"","model":"","baseUrl":"","apiKeyProblem":null},"photoInReport":false,"transcricao":{"model":"auto","chartPrompt":"","chartPromptReturn":"","chartModel":"","terms":"","corrections":"","liveEnabled":false,"liveTemplate":"","liveTemplateReturn":"","liveProvider":null,"liveModel":"","liveBaseUrl":"","teleconsultation":false,"silenceStopMinutes":null,"maxMinutes":null,"discardAudio":false},"acceptedTerms":null}'

confere "ler sem documento" "$padrao" "$("$cli" --data-dir "$dados" call ler_preferencias '{}')"
confere "salvar {}" "$padrao" "$("$cli" --data-dir "$dados" call salvar_preferencias '{"preferencias":{}}' 2>"$erro")"
confere "salvar {}: erro" "" "$(cat "$erro")"
confere "documento sem quebra final" "}" "$(tail -c 1 "$dados/preferencias.json")"

saida=$("$cli" --data-dir "$dados" call salvar_preferencias '{"preferencias":{"openrouter":{"provider":"local"}}}')
confere "openrouter vira ia" '"ia":{"provider":"local","apiKey":"","model":"","baseUrl":"","apiKeyProblem":null}' \
  "$(grep -o '"ia":{[^}]*}' <<<"$saida")"
confere "documento com ia" 1 "$(grep -c '"ia": {' "$dados/preferencias.json")"

"$cli" --data-dir "$dados" call salvar_preferencias '{"preferencias":{"ia":{},"openrouter":{}}}' 2>"$erro" >/dev/null
confere "ia e openrouter juntos: código" 1 "$?"
confere "ia e openrouter juntos" 'invalid args `preferencias` for command `salvar_preferencias`: duplicate field `openrouter`' "$(cat "$erro")"

"$cli" --data-dir "$dados" call salvar_preferencias '{"preferencias":{"ia":{"apiKey":"sk-or-v1-0123456789abcdef"}}}' 2>"$erro" >/dev/null
confere "chave sem chaveiro: código" 1 "$?"
confere "chave sem chaveiro: nada gravado" 0 "$(grep -c 'sk-or' "$dados/preferencias.json")"
"$cli" --data-dir "$dados" call salvar_preferencias '{"preferencias":{"ia":{"apiKey":"sk-x"}}}' 2>"$erro" >/dev/null
confere "chave curta: código" 1 "$?"
confere "chave curta: o motivo" "a chave da IA tem só 4 caracteres, pouco para distingui-la do texto das respostas (as do OpenRouter têm dezenas); copie de novo a chave inteira, como o site do OpenRouter a mostra" "$(cat "$erro")"
exit $falhou
