#!/usr/bin/env bash
# quorlane-cli and the clinical form PDF: the file in the patient folder, sound
# for qpdf, its title, heading and footer read back by the poppler tools.
set -u
. "$(dirname "$0")/common.sh"
pacientes="$raiz/Pacientes"

chama salvar_preferencias "{\"preferencias\":{\"patientsFolder\":\"$pacientes\",\"reportHeader\":{\"clinician\":\"Dra. Ana Lima\",\"credential\":\"\",\"clinic\":\"Clínica Vida Leve\",\"address\":\"\",\"contact\":\"\"}}}" >/dev/null

pdf="$pacientes/Stefan Łukasz (teste)/Ficha clinica 2025-03-05.pdf"
confere "salvar_ficha_pdf responde o caminho" "\"$pdf\"" \
  "$(chama salvar_ficha_pdf '{"nome":"Ștefan Łukasz (teste)","data":"2025-03-05","ficha":{"findings":{"pain":true}}}')"
confere "qpdf --check" "0" "$(qpdf --check "$pdf" >/dev/null 2>&1; echo $?)"
confere "título" "Title:           Ficha clínica — Ștefan Łukasz (teste)" "$(pdfinfo "$pdf" | grep '^Title:')"
texto="$(pdftotext -layout "$pdf" -)"
for linha in "Clínica Vida Leve" "Dra. Ana Lima" "Stefan Lukasz (teste) · 05/03/2025" \
  "Documento gerado pelo Quorlane Tools, software não certificado. A responsabilidade pelo conteúdo é de quem assina."; do
  confere "linha lida de volta: $linha" "1" "$(grep -cxF "$linha" <<<"$texto")"
done

chama salvar_ficha_pdf '{"nome":"Bia","ficha":{},"data":"05/03/2025"}' >/dev/null
confere "data inválida: nada gravado" "1|" "$(grep -c 'invalid args `data` for command `salvar_ficha_pdf`' "$erro")|$(ls -d "$pacientes/Bia" 2>/dev/null)"
exit $falhou
