#!/usr/bin/env bash
# The speech models' status from the command line, and the shipped layout:
# an installed quorlane-cli finds the speech libraries through its rpath.
#   cli_transcricao.sh QUORLANE_CLI CMAKE BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
cmake="$2"; build="$3"
tmp="$raiz"

esperado='{"model":"light","gpu":false,"missing":['\
'{"file":"silero_vad.onnx","url":"https://github.com/k2-fsa/sherpa-onnx/releases/download/asr-models/silero_vad.onnx","sha256":"9e2449e1087496d8d4caba907f23e0bd3f78d91fa552479bb9c23ac09cbb1fd6","bytes":643854,"purpose":"detecção de fala"},'\
'{"file":"campplus.onnx","url":"https://github.com/k2-fsa/sherpa-onnx/releases/download/speaker-recongition-models/3dspeaker_speech_campplus_sv_zh_en_16k-common_advanced.onnx","sha256":"aa3cfc16963a10586a9393f5035d6d6b57e98d358b347f80c2a30bf4f00ceba2","bytes":28281164,"purpose":"separação de quem fala"},'\
'{"file":"ggml-small-q5_1.bin","url":"https://huggingface.co/ggerganov/whisper.cpp/resolve/main/ggml-small-q5_1.bin","sha256":"ae85e4a935d7a567bd102fe55afc16bb595bdb618e11b2fc7591bc08120411bb","bytes":190085487,"purpose":"reconhecimento de fala, modelo leve"}'\
'],"missingBytes":219010505,"recording":false}'
saida=$("$cli" --data-dir "$tmp/dados" call estado_da_transcricao '{"versao":1}'); codigo=$?
confere "estado numa pasta vazia" "$esperado" "$saida"
confere "estado: código" 0 "$codigo"
confere "pasta de modelos criada" "sim" "$([ -d "$tmp/dados/modelos" ] && echo sim)"

"$cmake" --install "$build" --component quorlane --prefix "$tmp/instalado" >/dev/null || falhou=1
runpath=$(readelf -d "$tmp/instalado/bin/quorlane-cli" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
confere "rpath do programa instalado" '$ORIGIN/../lib' "$runpath"
saida=$(env -u LD_LIBRARY_PATH "$tmp/instalado/bin/quorlane-cli" versoes 2>&1)
confere "bibliotecas achadas pelo programa instalado" $'whisper.cpp 1.9.1\nsherpa-onnx 2.0.3' "$(head -n 2 <<<"$saida")"
variante=$(sed -n 's/^variante da CPU: \([a-z0-9_]*\)$/\1/p' <<<"$saida")
confere "variante da CPU nomeada" "sim" "$([ -n "$variante" ] && echo sim)"
confere "a variante de base instalada" "sim" "$([ -f "$tmp/instalado/lib/libggml-cpu-x64.so" ] && echo sim)"
confere "a variante em uso instalada" "sim" "$([ -f "$tmp/instalado/lib/libggml-cpu-$variante.so" ] && echo sim)"
# The plug-in comes from the installed tree, not from the build's nor from
# the working folder.
carregadas=$(cd "$tmp" && env -u LD_LIBRARY_PATH LD_DEBUG=libs "$tmp/instalado/bin/quorlane-cli" versoes 2>&1 |
  sed -n 's/.*calling init: \(.*libggml-cpu-.*\.so\)$/\1/p' | sort -u)
confere "plug-in em uso carregado da pasta instalada" "sim" \
  "$(grep -qxF "$tmp/instalado/lib/libggml-cpu-$variante.so" <<<"$carregadas" && echo sim)"
confere "nenhum plug-in de outra pasta" "" "$(grep -vF "$tmp/instalado/lib/" <<<"$carregadas")"

# A plug-in cut short (an interrupted copy or update, a full disk) is never
# loaded (the loader would end the program with a bus error): one this
# processor never uses cut to 4,096 bytes changes nothing; the best one cut
# too, the next best is named. The program ends well every time.
lib="$tmp/instalado/lib"
nao_usada=sapphirerapids; [ "$variante" = sapphirerapids ] && nao_usada=piledriver
cp "$lib/libggml-cpu-$variante.so" "$tmp/melhor.so"; cp "$lib/libggml-cpu-$nao_usada.so" "$tmp/nao-usada.so"
truncate -s 4096 "$lib/libggml-cpu-$nao_usada.so"
saida=$(env -u LD_LIBRARY_PATH "$tmp/instalado/bin/quorlane-cli" versoes 2>&1); codigo=$?
confere "cortada a que este processador não usa: código" 0 "$codigo"
confere "cortada a que este processador não usa: a mesma variante" "$variante" \
  "$(sed -n 's/^variante da CPU: \([a-z0-9_]*\)$/\1/p' <<<"$saida")"
truncate -s 4096 "$lib/libggml-cpu-$variante.so"
saida=$(env -u LD_LIBRARY_PATH "$tmp/instalado/bin/quorlane-cli" versoes 2>&1); codigo=$?
confere "cortada também a melhor: código" 0 "$codigo"
cortada=$(sed -n 's/^variante da CPU: \([a-z0-9_]*\)$/\1/p' <<<"$saida")
confere "cortada também a melhor: outra variante" "sim" "$([ -n "$cortada" ] && [ "$cortada" != "$variante" ] && echo sim)"
cp "$tmp/melhor.so" "$lib/libggml-cpu-$variante.so"; cp "$tmp/nao-usada.so" "$lib/libggml-cpu-$nao_usada.so"

# The install recorded every plug-in's digest beside them.
confere "digestos dos plug-ins instalados" "sim" \
  "$(cd "$lib" && sha256sum --quiet --strict -c cpu-plugins.sha256 && echo sim)"
confere "um digesto por plug-in" "$(ls "$lib" | grep -c '^libggml-cpu-.*\.so$')" \
  "$(grep -c '  libggml-cpu-.*\.so$' "$lib/cpu-plugins.sha256")"

# A damaged plug-in (it loads and scores, but its entry point is gone) costs
# speed, not speech: the next best one of the installed folder is used. As
# it lies on the disk it differs from its recorded digest and is never
# loaded; with the digests recorded again (a build that came out so) it is
# loaded, scores, and fails to register.
estragar() { perl -0777 -pi -e 's/\0ggml_backend_init\0/\0ggml_backend_inix\0/g' "$1"; }
registrar_digestos() { (cd "$lib" && sha256sum libggml-cpu-*.so >cpu-plugins.sha256); }
cp "$lib/cpu-plugins.sha256" "$tmp/digestos-instalados"
estragar "$tmp/instalado/lib/libggml-cpu-$variante.so"
saida=$(env -u LD_LIBRARY_PATH "$tmp/instalado/bin/quorlane-cli" versoes 2>&1)
segunda=$(sed -n 's/^variante da CPU: \([a-z0-9_]*\)$/\1/p' <<<"$saida")
confere "com a melhor estragada, outra variante" "sim" "$([ -n "$segunda" ] && [ "$segunda" != "$variante" ] && echo sim)"
registrar_digestos
saida=$(env -u LD_LIBRARY_PATH "$tmp/instalado/bin/quorlane-cli" versoes 2>&1)
confere "com a melhor estragada e registrada, a mesma outra variante" "$segunda" \
  "$(sed -n 's/^variante da CPU: \([a-z0-9_]*\)$/\1/p' <<<"$saida")"
# Every one that runs here damaged, and recorded so: each is tried by its
# score, and the start of a recording would say so.
for p in "$tmp"/instalado/lib/libggml-cpu-*.so; do estragar "$p"; done
registrar_digestos
saida=$(env -u LD_LIBRARY_PATH "$tmp/instalado/bin/quorlane-cli" versoes 2>&1 | sed -n 's/^variante da CPU: //p')
inicio="nenhuma (nenhuma versão do reconhecedor de fala deste processador carregou (tentei libggml-cpu-$variante.so, libggml-cpu-$segunda.so, "
confere "todas estragadas: começo do texto" "$inicio" "${saida:0:${#inicio}}"
confere "todas estragadas: fim do texto" "libggml-cpu-x64.so em $tmp/instalado/lib); reinstale o Quorlane Tools)" \
  "$(sed 's/.*, //' <<<"$saida")"
# Not recorded so: none is loaded, and the answer says what they have, not
# every name.
cp "$tmp/digestos-instalados" "$lib/cpu-plugins.sha256"
saida=$(env -u LD_LIBRARY_PATH "$tmp/instalado/bin/quorlane-cli" versoes 2>&1); codigo=$?
quantas=$(ls "$lib" | grep -c '^libggml-cpu-.*\.so$')
nenhuma="nenhuma (nenhuma versão do reconhecedor de fala deste processador carregou"
confere "todas diferentes do registrado: código" 0 "$codigo"
confere "todas diferentes do registrado: texto" \
  "$nenhuma: os $quantas arquivos libggml-cpu-*.so em $lib não são os que foram instalados (não conferem com cpu-plugins.sha256); reinstale o Quorlane Tools)" \
  "$(sed -n 's/^variante da CPU: //p' <<<"$saida")"

# A list of digests that cannot be used (missing, a link, a line that is no
# digest) is named as the cause, with what it has; the plug-ins are whole.
"$cmake" --install "$build" --component quorlane --prefix "$tmp/instalado" >/dev/null || falhou=1
for caso in "não existe" "é um link simbólico" "tem uma linha que não é um digesto e um nome de arquivo (a linha 2)"; do
  rm -f "$lib/cpu-plugins.sha256"
  case "$caso" in
    "é um link simbólico") ln -s "$tmp/digestos-instalados" "$lib/cpu-plugins.sha256" ;;
    "tem uma"*) { printf '%064d  libggml-cpu-nenhuma.so\n' 0; echo "estragada"; } >"$lib/cpu-plugins.sha256" ;;
  esac
  saida=$(env -u LD_LIBRARY_PATH "$tmp/instalado/bin/quorlane-cli" versoes 2>&1); codigo=$?
  confere "lista que $caso: código" 0 "$codigo"
  confere "lista que $caso: texto" \
    "$nenhuma: a lista de conferência $lib/cpu-plugins.sha256 $caso, e sem ela nenhuma versão é carregada; reinstale o Quorlane Tools)" \
    "$(sed -n 's/^variante da CPU: //p' <<<"$saida")"
done
exit $falhou
