import { useState } from "react";

import { invocar, mensagemDoErro } from "../bridge/bridge";

// The terms of use, shown instead of the whole shell until accepted.
export function AceiteDoTermo({ texto, aoAceitar }: { texto: string; aoAceitar: () => void }) {
  const [erro, setErro] = useState<string | null>(null);
  const aceitar = () =>
    invocar("aceitar_termo").then(
      () => aoAceitar(),
      (e: unknown) => setErro(mensagemDoErro(e)),
    );
  const sair = () => {
    invocar("plugin:window|close").catch(() => window.close());
  };
  return (
    <div className="cortina termo">
      <div className="folha-do-termo">
        <h1>Antes de começar</h1>
        <p>{texto}</p>
        {erro && <p className="avisos">{erro}</p>}
        <div className="acoes">
          <button type="button" className="secundario" onClick={sair}>
            Sair
          </button>
          <button type="button" onClick={() => void aceitar()}>
            Li e aceito
          </button>
        </div>
      </div>
    </div>
  );
}
