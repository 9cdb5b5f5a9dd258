import { useEffect, useState } from "react";

import { escutar, invocar, mensagemDoErro } from "../../bridge/bridge";
import { Painel } from "../../widgets/Painel";
import { emMegabytes, progressoEmTexto } from "./transcription_view";
import type { EstadoDaTranscricao, ProgressoDoDownload } from "./types";

// The first use: the speech models are downloaded once, then everything
// runs offline.
export function PrepararTranscricao({ estado, aoTerminar }: { estado: EstadoDaTranscricao; aoTerminar: () => void }) {
  const [baixando, setBaixando] = useState(false);
  const [erro, setErro] = useState<string | null>(null);
  const [progresso, setProgresso] = useState<ProgressoDoDownload | null>(null);

  useEffect(() => escutar<ProgressoDoDownload>("transcricao-download", setProgresso), []);

  const baixar = async () => {
    setErro(null);
    setProgresso(null);
    setBaixando(true);
    try {
      await invocar("baixar_modelos_da_transcricao");
      aoTerminar();
    } catch (e) {
      setErro(mensagemDoErro(e));
    } finally {
      setBaixando(false);
    }
  };

  const andamento = baixando ? progressoEmTexto(progresso) : null;
  return (
    <Painel titulo="Preparar a transcrição">
      <p>
        Na primeira vez, o app baixa os modelos que transformam fala em texto ({emMegabytes(estado.missingBytes)}).
        Depois disso a transcrição funciona sem internet, e o áudio da consulta nunca sai do computador.
      </p>
      <ul className="nota">
        {estado.missing.map((m) => (
          <li key={m.file}>
            {m.purpose} — {emMegabytes(m.bytes)}
          </li>
        ))}
      </ul>
      <div className="acoes">
        <button type="button" disabled={baixando} onClick={() => void baixar()}>
          {baixando ? "Baixando…" : `Baixar (${emMegabytes(estado.missingBytes)})`}
        </button>
      </div>
      {andamento && <p className="pendente">{andamento}</p>}
      {erro && <p className="avisos">{erro}</p>}
    </Painel>
  );
}
