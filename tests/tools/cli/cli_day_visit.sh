#!/usr/bin/env bash
# quorlane-cli and the day's visit: what the visit still lacks with a fixed
# clock, and the patient export that copies only the regular files of the
# patient folder, never into the patients folder, and still copies them when
# the history cannot be read.
set -u
. "$(dirname "$0")/common.sh"
export QUORLANE_AGORA=2025-03-14T10:00:00
pacientes="$raiz/Pacientes"
destino="$raiz/Exportações"
chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$pacientes\"}}" >/dev/null

registro() {  # id kind measuredAt
  printf '{"id":"%s","kind":"%s","measuredAt":"%s","note":null,"source":null,"metrics":[],"details":[]}' "$1" "$2" "$3"
}
mkdir -p "$pacientes/Ana"
cat > "$pacientes/Ana/historico-quorlane.json" <<JSON
{"version":1,"reference":null,"followUpMonths":null,
 "plans":{"2025-03-14":"Drenagem linfática e meia elástica, todos"},"contact":null,
 "records":[$(registro p2 bioimpedance 2025-03-14T10:40:00),$(registro p1 bioimpedance 2025-03-14T09:05:00),
            $(registro s2 blood 2025-03-15T08:00:00),$(registro s1 blood 2025-01-10T08:00:00)]}
JSON
: > "$pacientes/Ana/2025-03-14 frente.jpg"; touch -d 2024-06-01T12:00:00Z "$pacientes/Ana/2025-03-14 frente.jpg"
: > "$pacientes/Ana/IMG_0001.jpg"; touch -d 2025-03-14T12:00:00Z "$pacientes/Ana/IMG_0001.jpg"
: > "$pacientes/Ana/13.03.2025 costas.jpg"; touch -d 2025-03-14T12:00:00Z "$pacientes/Ana/13.03.2025 costas.jpg"

confere "o que falta" \
  '{"items":[{"key":"pesagem","label":"Pesagem na balança","done":true,"detail":"hoje às 10:40","routine":true},{"key":"fita","label":"Fita métrica","done":false,"detail":null,"routine":true},{"key":"sintomas","label":"Sintomas de 0 a 10","done":false,"detail":null,"routine":true},{"key":"fotos","label":"Fotos","done":true,"detail":"2 fotos hoje","routine":true},{"key":"conduta","label":"Conduta escrita","done":true,"detail":"Drenagem linfática e meia elástica,…","routine":true},{"key":"ficha","label":"Ficha clínica","done":false,"detail":"nunca preenchida","routine":false},{"key":"sangue","label":"Exame de sangue","done":true,"detail":"última coleta em 10/01/2025","routine":false}],"missing":["Fita métrica","Sintomas de 0 a 10"],"started":true}' \
  "$(chama o_que_falta '{"nome":"ana"}')"
confere "nome em branco" '{"items":[],"missing":[],"started":false}' "$(chama o_que_falta '{"nome":"  "}')"

# --- Export ---------------------------------------------------------------------------
echo oculto > "$pacientes/Ana/.oculto"
mkdir -p "$pacientes/Ana/transcricoes"; echo '{}' > "$pacientes/Ana/transcricoes/t.json"
ln -s /etc/passwd "$pacientes/Ana/senhas"
# The link is not copied (it may be another patient's file) and the answer
# names it, and where it leads.
confere "exportar" "{\"path\":\"$destino/Ana 2025-03-14\",\"files\":7,\"copied\":4,\"warning\":\"um arquivo não foi copiado: o arquivo $pacientes/Ana/senhas é um atalho (link simbólico) para /etc/passwd; por segurança, ele não é lido nem gravado. Para usá-lo, ponha no lugar do atalho uma cópia do arquivo certo\"}" \
  "$(chama exportar_paciente "{\"nome\":\"Ana\",\"destino\":\"$destino\"}")"
confere "só os arquivos comuns e visíveis" \
  "$(printf '%s\n' '13.03.2025 costas.jpg' '2025-03-14 frente.jpg' IMG_0001.jpg exames-de-sangue.csv historico-quorlane.json historico.csv resumos.txt)" \
  "$(LC_ALL=C ls "$destino/Ana 2025-03-14")"

# Inside the patients folder or the patient's own: refused, nothing made there.
for dentro in "$pacientes" "$pacientes/Ana" "$pacientes/Ana/transcricoes"; do
  chama exportar_paciente "{\"nome\":\"Ana\",\"destino\":\"$dentro\"}"
  confere "dentro da pasta de pacientes: $dentro" "escolha uma pasta fora da pasta de pacientes para a cópia" "$(cat "$erro")"
done
confere "nada novo na pasta de pacientes" "Ana" "$(ls "$pacientes")"

# An unreadable history: the copy goes on, the file itself copied byte for byte.
echo '{ nada' > "$pacientes/Ana/historico-quorlane.json"
rm -rf "$destino"
resposta="$(chama exportar_paciente "{\"nome\":\"Ana\",\"destino\":\"$destino\"}")"
confere "histórico ilegível: a cópia é feita e avisa" \
  "{\"path\":\"$destino/Ana 2025-03-14\",\"files\":5,\"copied\":4,\"warning\":\"não consegui ler o histórico ($pacientes/Ana/historico-quorlane.json está ilegível" \
  "${resposta%%: *}"
confere "o arquivo ilegível copiado byte a byte" "0" \
  "$(cmp -s "$pacientes/Ana/historico-quorlane.json" "$destino/Ana 2025-03-14/historico-quorlane.json"; echo $?)"
confere "a planilha sem registros" "$(printf '\xef\xbb\xbfData')" "$(cat "$destino/Ana 2025-03-14/historico.csv")"

exit $falhou
