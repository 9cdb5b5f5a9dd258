import { useEffect, useRef, useState } from "react";

import { invocar, mensagemDoErro } from "../bridge/bridge";
import { trechoDaPastaForaDeAlcance, usePastaForaDeAlcance } from "../kit/patients_folder_reach";
import { usePergunta } from "../widgets/DialogoDePergunta";

export const INTERVALO_DA_PASTA_MS = 10000;

// The way out the program names when the folder it doubts may be the right
// one (no mark, another mark, emptied on purpose): this button.
export const PASTA_CERTA = "Esta é a pasta certa";

// Above every section while the patients folder is out of reach (a drive or
// share not mounted): the program's own text, once, whichever section's
// command met it. The folder is looked at again every 10 s and on "Conferir
// de novo"; once it answers, the notice goes, every answer about a patient
// is read again and `aoVoltar` is told (the patient list is read anew).
// Where the text names the way out, "Esta é a pasta certa" asks first, then
// has the folder of the settings taken as it stands and the index rebuilt
// from it.
export function AvisoDaPastaDePacientes({ aoVoltar }: { aoVoltar: () => void }) {
  const texto = usePastaForaDeAlcance();
  const fora = texto !== null;
  const estavaFora = useRef(false);
  const [erro, setErro] = useState<string | null>(null);
  const { perguntar, dialogo } = usePergunta();
  useEffect(() => {
    if (estavaFora.current && !fora) aoVoltar();
    estavaFora.current = fora;
    if (!fora) setErro(null);
  }, [fora, aoVoltar]);
  useEffect(() => {
    if (!fora) return;
    const relogio = setInterval(() => void invocar("listar_pacientes").catch(() => {}), INTERVALO_DA_PASTA_MS);
    return () => clearInterval(relogio);
  }, [fora]);
  if (texto === null) return null;

  const confirmar = async () => {
    setErro(null);
    try {
      const pasta = (await invocar<{ patientsFolder: string | null }>("ler_preferencias")).patientsFolder;
      if (!pasta) return;
      const sim = await perguntar({
        titulo: "Esta é a pasta de pacientes da clínica?",
        texto: (
          <>
            A pasta <strong>{pasta}</strong> passa a ser a pasta de pacientes da clínica, como ela está agora.
          </>
        ),
        nota:
          "O banco de medidas é refeito com o que ela guarda: os exames de pacientes que não estão nela saem do banco " +
          "(nenhuma pasta nem arquivo é apagado). Se o disco ou a pasta de rede da clínica não está conectado, cancele " +
          "e conecte-o.",
        confirmar: "Sim, é a pasta certa",
      });
      if (!sim) return;
      await invocar("reconstruir_banco", { confirmarPasta: pasta });
    } catch (e) {
      // The folder still out of reach is the notice's own text; any other
      // refusal is said under it.
      const motivo = mensagemDoErro(e);
      if (trechoDaPastaForaDeAlcance(motivo) === null) setErro(motivo);
    }
  };

  return (
    <div className="avisos pasta-fora-de-alcance" role="alert">
      <div className="texto-do-aviso">
        <p>{texto}</p>
        {erro && <p className="erro-da-confirmacao">{erro}</p>}
      </div>
      <div className="acoes-do-aviso">
        <button type="button" className="secundario" onClick={() => void invocar("listar_pacientes").catch(() => {})}>
          Conferir de novo
        </button>
        {texto.includes(`“${PASTA_CERTA}”`) && (
          <button type="button" className="secundario" onClick={() => void confirmar()}>
            {PASTA_CERTA}
          </button>
        )}
      </div>
      {dialogo}
    </div>
  );
}
