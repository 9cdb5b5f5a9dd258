import { useEffect, useRef } from "react";

import { invocar } from "../bridge/bridge";
import { usePastaForaDeAlcance } from "../kit/patients_folder_reach";

export const INTERVALO_DA_PASTA_MS = 10000;

// Above every section while the patients folder is out of reach (a drive or
// share not mounted): the program's own text, once, whichever section's
// command met it. The folder is looked at again every 10 s and on "Conferir
// de novo"; once it answers, the notice goes, every answer about a patient
// is read again and `aoVoltar` is told (the patient list is read anew).
export function AvisoDaPastaDePacientes({ aoVoltar }: { aoVoltar: () => void }) {
  const texto = usePastaForaDeAlcance();
  const fora = texto !== null;
  const estavaFora = useRef(false);
  useEffect(() => {
    if (estavaFora.current && !fora) aoVoltar();
    estavaFora.current = fora;
  }, [fora, aoVoltar]);
  useEffect(() => {
    if (!fora) return;
    const relogio = setInterval(() => void invocar("listar_pacientes").catch(() => {}), INTERVALO_DA_PASTA_MS);
    return () => clearInterval(relogio);
  }, [fora]);
  if (texto === null) return null;
  return (
    <div className="avisos pasta-fora-de-alcance" role="alert">
      <p>{texto}</p>
      <button type="button" className="secundario" onClick={() => void invocar("listar_pacientes").catch(() => {})}>
        Conferir de novo
      </button>
    </div>
  );
}
