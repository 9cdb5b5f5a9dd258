#!/usr/bin/env bash
# quorlane-cli and the day's visit: what the visit still lacks with a fixed
# clock, and the patient export that copies only the regular files of the
# patient folder and leaves nothing behind when it refuses.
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
confere "exportar" "{\"path\":\"$destino/Ana 2025-03-14\",\"files\":7,\"copied\":4}" \
  "$(chama exportar_paciente "{\"nome\":\"Ana\",\"destino\":\"$destino\"}")"
confere "só os arquivos comuns e visíveis" \
  "$(printf '%s\n' '13.03.2025 costas.jpg' '2025-03-14 frente.jpg' IMG_0001.jpg exames-de-sangue.csv historico-quorlane.json historico.csv resumos.txt)" \
  "$(LC_ALL=C ls "$destino/Ana 2025-03-14")"

echo '{ nada' > "$pacientes/Ana/historico-quorlane.json"
rm -rf "$destino"
chama exportar_paciente "{\"nome\":\"Ana\",\"destino\":\"$destino\"}"
confere "histórico ilegível recusado" "$pacientes/Ana/historico-quorlane.json está ilegível" \
  "$(cut -d: -f1 "$erro")"
confere "nenhuma pasta de exportação" "" "$(ls -A "$destino" 2>/dev/null)"

exit $falhou
