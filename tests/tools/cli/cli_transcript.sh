#!/usr/bin/env bash
# quorlane-cli and the transcript: its text, saving it with the recording's
# copy into the patient folder, the patient comparison and the return visit.
set -u
. "$(dirname "$0")/common.sh"
export QUORLANE_AGORA=2024-05-03T16:00:00

chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$raiz/Pacientes\"}}" >/dev/null

confere "texto_da_transcricao" '"Dra. Ana: a b\n\nPessoa 2: c\n\nDra. Ana: d"' \
  "$(chama texto_da_transcricao '{"trechos":[[0,1,0,"a"],[1,2,0,"b"],[2,3,1,"c"],[3,4,0,"d"]],"nomes":[" Dra. Ana "]}')"

# Ten seconds of a recording in progress: the 44-byte header and 320,000 bytes.
mkdir -p "$dados/gravacoes"
wav="$dados/gravacoes/em-andamento.wav"
printf 'RIFF\x24\xe2\x04\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x80\x3e\x00\x00\x00\x7d\x00\x00\x02\x00\x10\x00data\x00\xe2\x04\x00' >"$wav"
head -c 320000 /dev/zero >>"$wav"

pasta="$raiz/Pacientes/Maria Joao/transcricoes"
confere "guardar_transcricao" '"Guardada em transcricoes/transcricao 2024-05-03 14h05.txt, com o áudio em audio 2024-05-03 14h05.wav."' \
  "$(chama guardar_transcricao '{"nome":"Maria João","inicio":"2024-05-03T14:05:00","texto":"  Pessoa 1: primeira\n"}')"
confere "cabeçalho, linha em branco e texto" \
  "$(printf '%s\n' 'Transcrição automática da consulta de 03/05/2024, 14h05' \
     'Texto gerado por reconhecimento de fala no próprio computador, sem revisão palavra a palavra: pode conter erros e trocas de quem falou. O áudio está em audio 2024-05-03 14h05.wav, na mesma pasta.' \
     'Documento gerado pelo Quorlane Tools, software não certificado. A responsabilidade pelo conteúdo é de quem assina.' \
     '' 'Pessoa 1: primeira')" \
  "$(cat "$pasta/transcricao 2024-05-03 14h05.txt")"
confere "cópia do áudio" 320044 "$(stat -c %s "$pasta/audio 2024-05-03 14h05.wav")"
confere "cópia igual à gravação" "" "$(cmp "$wav" "$pasta/audio 2024-05-03 14h05.wav")"

# Saved again in the same minute: the two files replaced, the recording kept.
head -c 32000 /dev/zero >>"$wav"
chama guardar_transcricao '{"nome":"maria joao","inicio":"2024-05-03T14:05:59","texto":"Pessoa 1: segunda"}' >/dev/null
confere "segunda vez: os mesmos dois arquivos" $'audio 2024-05-03 14h05.wav\ntranscricao 2024-05-03 14h05.txt' "$(ls "$pasta")"
confere "segunda vez: o texto novo" "Pessoa 1: segunda" "$(tail -n 1 "$pasta/transcricao 2024-05-03 14h05.txt")"
confere "segunda vez: o áudio novo" 352044 "$(stat -c %s "$pasta/audio 2024-05-03 14h05.wav")"
confere "gravação em andamento mantida" 352044 "$(stat -c %s "$wav")"

chama guardar_transcricao '{"nome":"Maria","inicio":"2024-05-03T14:05:00","texto":" \n "}' >/dev/null
confere "texto vazio" "não há texto para guardar" "$(cat "$erro")"

confere "mesmo_paciente: acentos, caixa, espaços" true "$(chama mesmo_paciente '{"a":"Maria  João","b":" maria joao"}')"
confere "mesmo_paciente: dois vazios" true "$(chama mesmo_paciente '{"a":"","b":""}')"
confere "mesmo_paciente: outro" false "$(chama mesmo_paciente '{"a":"Maria","b":"Mario"}')"

registro() {  # time
  "$cli" --data-dir "$dados" guardar-registro "Maria João" \
    "{\"id\":\"fita-$1\",\"kind\":\"tape\",\"measuredAt\":\"$1\",\"metrics\":[]}" >/dev/null 2>"$erro"
}
registro 2024-05-03T09:00:00
confere "tem_consulta_anterior: o registro de hoje não conta" false "$(chama tem_consulta_anterior '{"nome":"Maria João"}')"
registro 2024-05-02T09:00:00
confere "tem_consulta_anterior: registro de ontem" true "$(chama tem_consulta_anterior '{"nome":"Maria João"}')"
confere "tem_consulta_anterior: sem pasta" false "$(chama tem_consulta_anterior '{"nome":"Ninguém"}')"
exit $falhou
