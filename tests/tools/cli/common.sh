# Sourced by every quorlane-cli test script: the program, a temporary root with
# the data folder inside it, no session bus or display (the key store and the
# window stay out of reach), and the comparison that marks the test failed.
cli="$1"
raiz="$(mktemp -d)"
erro="$(mktemp)"
trap 'chmod -R u+w "$raiz" 2>/dev/null; rm -rf "$raiz" "$erro"' EXIT
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/quorlane-bus
unset DISPLAY
dados="$raiz/dados"
falhou=0

confere() {  # descrição, esperado, obtido
  if [ "$2" != "$3" ]; then
    echo "FALHOU: $1"; echo "  esperado: $2"; echo "  obtido:   $3"; falhou=1
  fi
}
chama() { "$cli" --data-dir "$dados" call "$@" 2>"$erro"; }
