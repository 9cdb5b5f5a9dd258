#!/usr/bin/env bash
# Runs the PulseAudio capture tests against private headless servers that
# this script starts and always stops (by their pid):
#   a: a 48 kHz stereo null sink "speakers" (the default output) and a
#      virtual microphone "mic" fed by the 16 kHz mono null sink "micsink";
#   b: no devices at all.
# On a, one listener per device keeps it at a device's pace: a null sink
# that nobody listens to renders up to 2 s ahead, so a capture opened on it
# would get nothing for its first two seconds (a real device delivers at
# once). The tests start once both listeners hear their device.
# Where PulseAudio cannot start, says so and exits 77 (ctest: skipped).
#   com_servidor_pulse.sh TEST_PROGRAM [gtest arguments]
set -u
programa="$1"; shift
raiz="$(mktemp -d "${TMPDIR:-/tmp}/quorlane-pulse.XXXXXX")"
export HOME="$raiz/home"  # the servers and clients write nothing in the real home
mkdir -p "$HOME"

ouvintes=()
parar() {
  for pid in "${ouvintes[@]}"; do kill "$pid" 2>/dev/null; done
  for d in "$raiz/a" "$raiz/b"; do
    [ -f "$d/run/pid" ] || continue
    pid="$(cat "$d/run/pid")"
    kill "$pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  done
  rm -rf "$raiz"
}
trap parar EXIT

iniciar() {  # pasta, módulos...
  local d="$1"; shift
  mkdir -p "$d/run" "$d/state"
  chmod 700 "$d/run"
  PULSE_RUNTIME_PATH="$d/run" PULSE_STATE_PATH="$d/state" XDG_RUNTIME_DIR="$d/run" \
    pulseaudio --daemonize=yes --exit-idle-time=-1 -n --use-pid-file=yes --log-target="file:$d/pa.log" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$d/run/native" "$@" >"$d/saida.log" 2>&1 &&
    for _ in $(seq 50); do [ -S "$d/run/native" ] && return 0; sleep 0.1; done
  return 1
}

pular() {
  echo "PULADO: $1"
  exit 77
}

command -v pulseaudio >/dev/null || pular "pulseaudio não está instalado"
command -v paplay >/dev/null || pular "paplay (pulseaudio-utils) não está instalado"
iniciar "$raiz/a" \
  --load="module-null-sink sink_name=speakers rate=48000 channels=2" \
  --load="module-null-sink sink_name=micsink rate=16000 channels=1" \
  --load="module-remap-source source_name=mic master=micsink.monitor" ||
  pular "o PulseAudio não iniciou aqui: $(tail -n 3 "$raiz/a/pa.log" "$raiz/a/saida.log" 2>/dev/null | tr '\n' ' ')"
export PULSE_SERVER="unix:$raiz/a/run/native"
pactl set-default-sink speakers && pactl set-default-source mic || pular "pactl não configurou o servidor de teste"
for dispositivo in speakers.monitor mic; do
  mkfifo "$raiz/ouvinte-$dispositivo"
  { head -c 1 >/dev/null && : >"$raiz/ouviu-$dispositivo"; exec cat >/dev/null; } <"$raiz/ouvinte-$dispositivo" &
  ouvintes+=("$!")
  parec -d "$dispositivo" --latency-msec=20 >"$raiz/ouvinte-$dispositivo" &
  ouvintes+=("$!")
done
for _ in $(seq 200); do
  [ -e "$raiz/ouviu-speakers.monitor" ] && [ -e "$raiz/ouviu-mic" ] && break
  sleep 0.05
done
[ -e "$raiz/ouviu-speakers.monitor" ] && [ -e "$raiz/ouviu-mic" ] ||
  pular "os dispositivos do servidor de teste não chegaram ao ritmo de um aparelho"
iniciar "$raiz/b" || pular "o segundo servidor PulseAudio não iniciou"
export QUORLANE_PULSE_SEM_DISPOSITIVOS="unix:$raiz/b/run/native"

"$programa" "$@"
