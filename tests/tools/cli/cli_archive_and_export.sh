#!/usr/bin/env bash
# quorlane-cli: an archive "Arquivados" that is a link, an export folder name
# taken by a link, copies into the patients folder, an export whose history
# is no file, and file errors under long folders.
set -u
. "$(dirname "$0")/common.sh"
export QUORLANE_AGORA=2025-03-07T10:00:00
p="$raiz/Pacientes"
destino="$raiz/Exportacoes"
chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$p\"}}" >/dev/null

fita() {  # nome
  chama guardar_fita "{\"nome\":\"$1\",\"medidas\":{\"waistCm\":80},\"sexo\":\"female\",\"data\":\"2025-03-01T09:00:00\"}" >/dev/null
}
retrato() { (cd "$1" && find . -printf '%p %y %s\n' | LC_ALL=C sort && find . -type f -exec md5sum {} + | LC_ALL=C sort); }

# --- "Arquivados" that is a link: removal and merge refused, nothing moves ---
fita Ana; fita "Ana S"; echo jpeg >"$p/Ana/foto.jpg"
mkdir -p "$raiz/Fora"; echo tese >"$raiz/Fora/tese.docx"
ln -s "$raiz/Fora" "$p/Arquivados"
antes="$(retrato "$p")"; fora_antes="$(retrato "$raiz/Fora")"
ligado="a pasta $p/Arquivados é um atalho (link simbólico) para $raiz/Fora; por segurança, nada é lido, gravado, movido ou apagado através dela. Para usá-la, troque o atalho pela própria pasta: apague o atalho e, se $raiz/Fora for mesmo esta pasta, mova-a para o lugar dele"
chama remover_paciente '{"nome":"Ana","confirmacao":"ana"}' >/dev/null
confere "remover com Arquivados ligado" "$ligado" "$(cat "$erro")"
chama juntar_pacientes '{"de":"Ana S","para":"Ana","confirmacao":"ana s"}' >/dev/null
confere "juntar com Arquivados ligado" "$ligado" "$(cat "$erro")"
confere "nada mudou na pasta de pacientes" "$antes" "$(retrato "$p")"
confere "nada mudou onde o link aponta" "$fora_antes" "$(retrato "$raiz/Fora")"
rm "$p/Arquivados"
confere "sem o link, arquiva" "\"Arquivado em $p/Arquivados/Ana\"" "$(chama remover_paciente '{"nome":"Ana","confirmacao":"ana"}')"

# --- The export folder's name taken by a link into another patient's folder ---
fita Bia; echo "pdf da Bia" >"$p/Bia/laudo.pdf"
mkdir -p "$destino"; ln -s "$p/Bia" "$destino/Ana S 2025-03-07"
bia_antes="$(retrato "$p/Bia")"
chama exportar_paciente "{\"nome\":\"Ana S\",\"destino\":\"$destino\"}" >/dev/null
confere "pasta da exportação que é um link" \
  "a pasta $destino/Ana S 2025-03-07 é um atalho (link simbólico) para $p/Bia; por segurança, nada é lido, gravado, movido ou apagado através dela. Para usá-la, troque o atalho pela própria pasta: apague o atalho e, se $p/Bia for mesmo esta pasta, mova-a para o lugar dele" \
  "$(cat "$erro")"
confere "a pasta da Bia intacta" "$bia_antes" "$(retrato "$p/Bia")"
confere "nada ficou ao lado" "Ana S 2025-03-07" "$(ls -A "$destino")"
rm "$destino/Ana S 2025-03-07"

# --- Copies into the patients folder: both exports refused with one text ---
fora_da_pasta="escolha uma pasta fora da pasta de pacientes para a cópia"
chama reconstruir_banco '{}' >/dev/null
ln -s "$p" "$raiz/atalho"
for dentro in "$p" "$p/Bia" "$raiz/atalho/Bia"; do
  chama exportar_medidas "{\"destino\":\"$dentro\"}" >/dev/null
  confere "exportar_medidas em $dentro" "$fora_da_pasta" "$(cat "$erro")"
  chama exportar_paciente "{\"nome\":\"Ana S\",\"destino\":\"$dentro\"}" >/dev/null
  confere "exportar_paciente em $dentro" "$fora_da_pasta" "$(cat "$erro")"
done
confere "nenhuma planilha na pasta da Bia" "historico-quorlane.json laudo.pdf" "$(ls "$p/Bia" | tr '\n' ' ' | sed 's/ $//')"
confere "exportar_medidas fora" "\"2 medidas em $destino/Medidas 2025-03-07.csv\"" \
  "$(chama exportar_medidas "{\"destino\":\"$destino\"}")"

# --- A history that is a folder: the warning never says it was copied ---
mkdir -p "$p/Caio/historico-quorlane.json"; echo pdf >"$p/Caio/laudo.pdf"
confere "histórico que é uma pasta" \
  "{\"path\":\"$destino/Caio 2025-03-07\",\"files\":2,\"copied\":1,\"warning\":\"não consegui ler o histórico (não consegui ler $p/Caio/historico-quorlane.json: é uma pasta): as planilhas e os resumos saíram sem os registros, e o arquivo do histórico não foi copiado\"}" \
  "$(chama exportar_paciente "{\"nome\":\"Caio\",\"destino\":\"$destino\"}")"
# --- Long folders: every file error keeps the patient's folder and the file --
# The cut of citar_caminho: 200 characters, the start, "…", the last two parts.
corte() {
  local fim; fim="$(basename "$(dirname "$1")")/$(basename "$1")"
  echo "${1:0:$((200 - ${#fim} - 1))}…/$fim"
}
longa="$raiz/$(printf 'a%.0s' $(seq 120))/$(printf 'b%.0s' $(seq 120))"
chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$longa/Pacientes\"}}" >/dev/null
mkdir -p "$longa/Pacientes/Duda"
echo '{"version":1,"records":[' >"$longa/Pacientes/Duda/historico-quorlane.json"
ilegivel="$(corte "$longa/Pacientes/Duda/historico-quorlane.json") está ilegível: EOF while parsing a list at line 2 column 0"
chama ler_historico '{"nome":"Duda"}' >/dev/null
confere "histórico ilegível numa pasta longa" "$ilegivel" "$(cat "$erro")"
chama salvar_laudo_pdf '{"nome":"Duda"}' >/dev/null
confere "o laudo diz o mesmo" "$ilegivel" "$(cat "$erro")"
longe="$longa/Exportacoes"
mkdir -p "$longe"; touch "$longe/Duda 2025-03-07"
chama exportar_paciente "{\"nome\":\"Duda\",\"destino\":\"$longe\"}" >/dev/null
confere "exportação: a pasta não se cria" "não consegui criar $(corte "$longe/Duda 2025-03-07"): não é uma pasta" "$(cat "$erro")"
rm "$longe/Duda 2025-03-07"; mkdir -p "$longe/Duda 2025-03-07/historico.csv/x"
chama exportar_paciente "{\"nome\":\"Duda\",\"destino\":\"$longe\"}" >/dev/null
confere "exportação: a planilha não se grava" \
  "não consegui gravar $(corte "$longe/Duda 2025-03-07/historico.csv"): é uma pasta" "$(cat "$erro")"
mkdir -p "$longe/Medidas 2025-03-07.csv/x"
chama exportar_medidas "{\"destino\":\"$longe\"}" >/dev/null
confere "medidas: a planilha não se grava" \
  "não consegui gravar $(corte "$longe/Medidas 2025-03-07.csv"): é uma pasta" "$(cat "$erro")"
exit $falhou
