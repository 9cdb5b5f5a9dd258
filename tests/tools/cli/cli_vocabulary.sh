#!/usr/bin/env bash
# quorlane-cli and the clinic vocabulary: the prompt of the factory terms,
# teaching a correction on a fresh data folder, a data folder that cannot be
# written, and which HEIC converter a given PATH offers.
set -u
. "$(dirname "$0")/common.sh"
erro="$raiz/erro"
export LC_ALL=C.UTF-8

# --- The factory terms' prompt ------------------------------------------------
saida=$("$cli" --data-dir "$raiz/dados" call contexto_da_transcricao '{"termos":""}')
confere "contexto: contagens" ',"used":46,"total":46}' "$(grep -o ',"used":[0-9]*,"total":[0-9]*}$' <<<"$saida")"
texto=${saida#\{\"text\":\"}
texto=${texto%%\",\"used\"*}
confere "contexto: caracteres do texto" 594 "${#texto}"

# --- Teaching on a fresh data folder ------------------------------------------
saida=$("$cli" --data-dir "$raiz/dados" call ensinar_correcao \
  '{"de":"Dexa","para":"DEXA (exame)","textos":["a dexa","dexametasona"]}')
confere "ensinar: textos corrigidos" '["a DEXA (exame)","dexametasona"]' "$saida"
correcoes=$(grep -o '"corrections": "[^"]*"' "$raiz/dados/preferencias.json")
confere "ensinar: linha de fábrica substituída" 0 "$(grep -c 'dexa = DEXA' <<<"$correcoes")"
confere "ensinar: a nova linha por último" 1 \
  "$(grep -c 'monjaro = Mounjaro\\n.*doença seríaca = doença celíaca\\nDexa = DEXA (exame)"$' <<<"$correcoes")"

# --- A data folder that cannot be written --------------------------------------
mkdir "$raiz/travada"
printf '%s' '{"transcricao": {"corrections": "monjaro = Mounjaro\n\nnota"}}' >"$raiz/travada/preferencias.json"
cp "$raiz/travada/preferencias.json" "$raiz/antes.json"
chmod 444 "$raiz/travada/preferencias.json"
chmod 555 "$raiz/travada"
chmod 755 "$raiz"
como=()
programa="$cli"
# The superuser writes anywhere: the command then runs as an ordinary user,
# from a copy of the program and of the libraries it loads from the build
# (which name the build's folder), beside the data: the checkout may lie
# where other users cannot enter.
if [ "$(id -u)" = 0 ]; then
  como=(env LD_LIBRARY_PATH="$raiz/programa/lib" setpriv --reuid=65534 --regid=65534 --clear-groups)
  mkdir -p "$raiz/programa/bin" "$raiz/programa/lib"
  cp "$cli" "$raiz/programa/bin/"
  ldd "$cli" | awk '$2 == "=>" && $3 !~ "^/(usr/)?lib" { print $3 }' |
    while read -r biblioteca; do cp -L "$biblioteca" "$raiz/programa/lib/"; done
  chmod -R a+rX "$raiz/programa"
  programa="$raiz/programa/bin/$(basename "$cli")"
fi
"${como[@]}" "$programa" --data-dir "$raiz/travada" call ensinar_correcao \
  '{"de":"monjaro","para":"M","textos":["monjaro"]}' 2>"$erro" >/dev/null
confere "travada: código" 1 "$?"
confere "travada: erro do gravador" \
  "não consegui gravar $raiz/travada/preferencias.json.novo: permissão negada" "$(cat "$erro")"
cmp -s "$raiz/antes.json" "$raiz/travada/preferencias.json"
confere "travada: documento intacto" 0 "$?"
confere "travada: nada a mais na pasta" "preferencias.json" "$(ls -A "$raiz/travada")"

# --- The HEIC converter this PATH offers -----------------------------------------
mkdir "$raiz/bin"
sem="Foto HEIC do iPhone: este computador não tem com que converter. No iPhone, Ajustes → Câmera → Formatos → \"Mais compatível\" faz as fotos saírem em JPEG."
confere "conversão: nenhum" "\"${sem//\"/\\\"}\"" "$(PATH="$raiz/bin" "$cli" --data-dir "$raiz/dados" call conversao_de_foto '{}')"
printf '#!/bin/sh\nexit 1\n' >"$raiz/bin/ffmpeg"
chmod 755 "$raiz/bin/ffmpeg"
confere "conversão: ffmpeg, mesmo saindo com erro" \
  '"Foto HEIC do iPhone: convertida pelo ffmpeg, que está instalado neste computador."' \
  "$(PATH="$raiz/bin" "$cli" --data-dir "$raiz/dados" call conversao_de_foto '{}')"
cp "$raiz/bin/ffmpeg" "$raiz/bin/heif-convert"
confere "conversão: heif-convert primeiro" \
  '"Foto HEIC do iPhone: convertida pelo heif-convert, que está instalado neste computador."' \
  "$(PATH="$raiz/bin" "$cli" --data-dir "$raiz/dados" call conversao_de_foto '{}')"
exit $falhou
