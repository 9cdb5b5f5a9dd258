import { useState } from "react";

import { invocar } from "../../bridge/bridge";
import { useAcao, useComando } from "../../kit/command_hooks";
import { Aviso } from "../../widgets/Aviso";
import { Painel } from "../../widgets/Painel";
import { apagaAPasta, textoDoPlano } from "./photos";
import type { PlanoDeRemocao } from "./types";

// Takes the patient off the list: an empty folder is deleted, any other is
// archived; both only after the name is typed again.
export function PainelTirarDaLista({ nome, aoRemover }: { nome: string; aoRemover: () => void }) {
  const { dados: plano } = useComando<PlanoDeRemocao | null>("conferir_remocao", { nome });
  const [aberta, setAberta] = useState(false);
  const [confirmacao, setConfirmacao] = useState("");
  const { executar, estado } = useAcao();
  if (!plano) return null;

  const apagar = apagaAPasta(plano);
  const fechar = () => {
    setAberta(false);
    setConfirmacao("");
  };
  const remover = () =>
    void executar("Paciente tirado da lista.", async () => {
      const resposta = await invocar<string>("remover_paciente", { nome, confirmacao });
      fechar();
      aoRemover();
      return resposta;
    });

  return (
    <Painel titulo="Tirar este paciente da lista" largo>
      <Aviso estado={estado} />
      {!aberta ? (
        <>
          <p className="nota">{textoDoPlano(plano)}</p>
          <div className="acoes">
            <button type="button" className="secundario" onClick={() => setAberta(true)}>
              {apagar ? "Apagar pasta vazia…" : "Arquivar paciente…"}
            </button>
          </div>
        </>
      ) : (
        <>
          <p className="avisos">
            {apagar
              ? "Apagar a pasta não se desfaz."
              : "O paciente sai da lista; a pasta continua no disco, em “Arquivados”."}{" "}
            Digite <strong>{nome.trim()}</strong> para confirmar.
          </p>
          <div className="acoes">
            <input
              type="text"
              autoFocus
              placeholder="Nome do paciente"
              value={confirmacao}
              onChange={(e) => setConfirmacao(e.target.value)}
            />
            <button type="button" disabled={confirmacao.trim() === ""} onClick={remover}>
              {apagar ? "Apagar" : "Arquivar"}
            </button>
            <button type="button" className="secundario" onClick={fechar}>
              Cancelar
            </button>
          </div>
        </>
      )}
    </Painel>
  );
}
